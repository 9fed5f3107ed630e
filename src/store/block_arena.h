// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>

// Memory for large lists that are written once, right after they are made,
// such as the results read from a data file. Pieces up to half a chunk are
// carved one after another from shared chunks of 16 MiB, 2 MiB aligned and
// backed by huge pages where the system allows: thirty files of a few
// thousand results then share a few huge pages instead of each faulting in
// two hundred small ones. A larger piece gets a mapping of its own. A chunk
// is given back when the last piece carved from it is gone; its space is
// not reused before then, so pieces that live and die together (a class's
// files) fit it best.
namespace block_arena {

inline constexpr std::size_t chunk_bytes = std::size_t{16} << 20;
inline constexpr std::size_t alignment = 64;

struct Piece {
    std::shared_ptr<void> owner;  // keeps the memory mapped
    void* data = nullptr;         // `alignment`-aligned, writable
    std::size_t bytes = 0;
};

// A piece of at least `bytes` (none for 0). Safe to call from any thread.
// Its pages are handed out at once, as it is about to be filled. Throws
// std::bad_alloc when the system has no memory left.
Piece allocate(std::size_t bytes);

}  // namespace block_arena
