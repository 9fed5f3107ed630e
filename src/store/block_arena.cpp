// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/block_arena.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>

namespace block_arena {
namespace {

constexpr std::uintptr_t small_page = 4096;
constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;

std::uintptr_t round_up(std::uintptr_t value, std::uintptr_t to) {
    return (value + to - 1) & ~(to - 1);
}

struct Mapping {
    Mapping(void* at_start, std::size_t size) : start(at_start), bytes(size) {}
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() { munmap(start, bytes); }
    void* start;
    std::size_t bytes;
};

// `bytes` (a multiple of the small page) of fresh memory, starting on a
// huge page boundary when `aligned`, advised to huge pages.
std::shared_ptr<Mapping> map(std::size_t bytes, bool aligned) {
    const std::size_t asked = aligned ? bytes + huge_page : bytes;
    void* at = mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    // Addresses as numbers only to measure distances; pointers are moved by
    // those distances, never made from a number.
    auto* kept = static_cast<char*>(at);
    if (aligned) {
        // Only the aligned part is kept; the slack before and after goes back.
        const auto start = reinterpret_cast<std::uintptr_t>(at);
        const std::size_t before = round_up(start, huge_page) - start;
        if (before > 0) munmap(at, before);
        kept += before;
        const std::size_t after = asked - before - bytes;
        if (after > 0) munmap(kept + bytes, after);
    }
#ifdef MADV_HUGEPAGE
    madvise(kept, bytes, MADV_HUGEPAGE);
#endif
    return std::make_shared<Mapping>(kept, bytes);
}

// Has the system hand out the whole pages of a piece at once: one call
// rather than a fault for each page as it is first written. Only a hint.
void populate(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t from = round_up(begin, small_page);
    const std::uintptr_t to = (begin + bytes) & ~(small_page - 1);
    if (to > from)
        madvise(static_cast<char*>(data) + (from - begin), to - from, MADV_POPULATE_WRITE);
#else
    static_cast<void>(data);
    static_cast<void>(bytes);
#endif
}

std::mutex carving;
std::weak_ptr<Mapping> current;  // the chunk pieces are carved from
std::size_t used = 0;            // bytes of it handed out

}  // namespace

Piece allocate(std::size_t bytes) {
    if (bytes == 0) return {};
    bytes = round_up(bytes, alignment);
    Piece piece;
    if (bytes > chunk_bytes / 2) {
        std::shared_ptr<Mapping> own = map(round_up(bytes, small_page), false);
        piece = {own, own->start, bytes};
    } else {
        const std::lock_guard lock(carving);
        std::shared_ptr<Mapping> chunk = current.lock();
        if (chunk == nullptr || chunk_bytes - used < bytes) {
            chunk = map(chunk_bytes, true);
            current = chunk;
            used = 0;
        }
        piece = {chunk, static_cast<std::byte*>(chunk->start) + used, bytes};
        used += bytes;
    }
    populate(piece.data, piece.bytes);
    return piece;
}

}  // namespace block_arena
