#include "app/CVelmoraApp.h"
#include "platform/ui/CWinApp.h"

// The application object theApp does the work: start-up, the message loop, shut-down.
int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
