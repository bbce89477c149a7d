#include <cstdio>

#include "VersionBlock.h"

// Until the application object exists the program only identifies itself.
int main()
{
    std::printf("%s %s\n", VELMORA_PRODUCT_NAME, VELMORA_PRODUCT_VERSION);
    return 0;
}
