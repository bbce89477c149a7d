// A shared library with its own version block, for the version lookup by module path.
extern "C" __attribute__((visibility("default"))) int VersionProbeAnswer()
{
    return 42;
}
