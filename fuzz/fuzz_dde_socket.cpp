/*
 * Hands each libFuzzer input to FuzzDdeSocket, once FuzzInit has run a single time.
 */
#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzInit(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzDdeSocket(data, size);
    return 0;
}
