#pragma once

// Per-block moves written as plain loops: a block is a few dozen samples,
// which a library call costs more to move than the move itself. The engine is
// built with -fno-tree-loop-distribute-patterns, so loops (std::fill's
// included) are not turned back into such calls.

#include <cstdint>

// buffer[0 .. history) = buffer[block .. block + history): the last samples of
// a block kept in front of the next one (block > 0; the ranges may overlap).
template <typename T>
inline void keepHistory(T* buffer, int32_t block, int32_t history)
{
    for (int32_t i = 0; i < history; ++i)
        buffer[i] = buffer[block + i];
}
