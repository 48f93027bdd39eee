#pragma once
// Reading a list of records until a read fails, keeping only whole objects.
#include "model/base/ByteStream.h"

// Reads the record of an object its constructor has just linked into its
// owner. One whose record breaks off is freed again, so that only whole
// objects stay, and the read error goes on.
template <class T> T* ReadWhole(T* Object, TByteReader& Stream)
{
    try {
        Object->LoadFromStream(Stream);
    } catch (...) {
        delete Object;
        throw;
    }
    return Object;
}
