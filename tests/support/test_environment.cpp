// Every test program finds the source and build folders in VELMORA_SOURCE_DIR
// and VELMORA_BINARY_DIR; set here before main() unless the caller set them.
#include <cstdlib>

namespace {

const bool g_environmentSet = [] {
    setenv("VELMORA_SOURCE_DIR", VELMORA_TEST_SOURCE_DIR, 0);
    setenv("VELMORA_BINARY_DIR", VELMORA_TEST_BINARY_DIR, 0);
    return true;
}();

} // namespace
