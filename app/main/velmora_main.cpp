#include "app/CVelmoraApp.h"
#include "platform/ui/CWinApp.h"

// The application object theApp does the work: start-up, the message loop, shut-down. Naming
// it here also links it in from the program's library.
int main(int argc, char** argv)
{
    if (AfxGetApp() != &theApp)
        return -1;
    return AfxWinMain(argc, argv);
}
