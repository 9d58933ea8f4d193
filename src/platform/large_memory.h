// Memory for big, long-lived blocks such as the record arenas of datasets.
// Where the system offers huge pages, the blocks use them: loading a million
// records then costs a few hundred page faults instead of a hundred thousand.
// Callable from any thread.
#pragma once

#include <cstddef>

namespace av::platform {

// A block of at least `bytes` bytes, zero-filled; throws std::bad_alloc.
void* AllocateLarge(std::size_t bytes);
// Frees a block of AllocateLarge; `bytes` is the size it was asked for.
void FreeLarge(void* block, std::size_t bytes) noexcept;

}  // namespace av::platform
