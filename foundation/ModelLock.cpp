#include "foundation/ModelLock.h"

// Made on first use, so a global object of any file may take it while it is built or destroyed.
std::recursive_mutex& GetModelLock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}
