// The global allocation functions, replaced to count the heap (heap.h).
#include "heap.h"

#include <cstdlib>
#include <new>

#include "bench_system.h"

namespace heap {

std::atomic<long long> live{0};
std::atomic<long long> peak{0};
std::atomic<long long> allocations{0};

namespace {

std::atomic<bool> watching{false};

void* allocate(std::size_t size) noexcept {
    // malloc(0) may answer null, which would pass for a failed allocation.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block)
        return nullptr;
    const long long bytes = static_cast<long long>(benchsystem::blockSize(block));
    // fetch_add answers the value before, so the block's own bytes are added again to get the
    // total that includes it.
    const long long now = live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (watching.load(std::memory_order_relaxed)) {
        long long seen = peak.load(std::memory_order_relaxed);
        // A failed exchange reloads seen, so the loop ends once another thread has stored at least
        // as much: with now 900 and seen 700, a 950 stored meanwhile stays.
        while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
        }
    }
    return block;
}

void release(void* block) noexcept {
    if (!block)
        return;
    // The size has to be read before free, while the block still exists.
    live.fetch_sub(static_cast<long long>(benchsystem::blockSize(block)), std::memory_order_relaxed);
    std::free(block);
}

}  // namespace

void watchFromHere() {
    // Starts from the bytes live now, so an earlier watch's peak does not carry over.
    peak.store(live.load(std::memory_order_relaxed), std::memory_order_relaxed);
    watching.store(true, std::memory_order_relaxed);
}

long long stopWatching() {
    watching.store(false, std::memory_order_relaxed);
    return peak.load(std::memory_order_relaxed);
}

}  // namespace heap

void* operator new(std::size_t size) {
    if (void* block = heap::allocate(size))
        return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    if (void* block = heap::allocate(size))
        return block;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return heap::allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return heap::allocate(size);
}

void operator delete(void* block) noexcept {
    heap::release(block);
}

void operator delete[](void* block) noexcept {
    heap::release(block);
}

// The size passed in is ignored: live went up by the block's usable size, which can be larger, and
// must come down by the same.
void operator delete(void* block, std::size_t) noexcept {
    heap::release(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    heap::release(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    heap::release(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    heap::release(block);
}
