// Bounded text copy into host-owned buffers: never writes more than the
// given capacity and always terminates.
//
// Threads: pure; any thread.
#pragma once

#include <cstddef>

namespace vst {

inline void copyVstString(char* destination, const char* source, std::size_t capacity)
{
    if (destination == nullptr || capacity == 0)
        return;
    std::size_t i = 0;
    if (source != nullptr)
    {
        for (; i + 1 < capacity && source[i] != '\0'; ++i)
            destination[i] = source[i];
    }
    destination[i] = '\0';
}

} // namespace vst
