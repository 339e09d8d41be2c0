/*
 * Replaces the global operator new and delete so that their forms end in two helpers, one adding a
 * block's size to a running total and raising the peak, the other subtracting it before freeing.
 */
#include "support/live_heap.hpp"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> live{0};
std::atomic<size_t> peak{0};

void* counted(void* p) {
    if (!p) throw std::bad_alloc();
    // fetch_add returns the old total, so the block is added once more. The usable size is
    // counted, not the requested one, because release can ask malloc only for that.
    const size_t now = live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    size_t high = peak.load();
    // A failed exchange reloads `high`, so the loop ends once this or another thread has stored a
    // peak at least as large.
    while (now > high && !peak.compare_exchange_weak(high, now)) {
    }
    return p;
}

void release(void* p) {
    if (!p) return;
    live.fetch_sub(malloc_usable_size(p));
    std::free(p);
}

size_t roundedUp(size_t size, size_t align) {
    // Gives aligned_alloc a multiple of the alignment: 20 bytes at 16 become 32.
    return (size + align - 1) / align * align;
}

}  // namespace

namespace test {

size_t liveHeapBytes() {
    return live.load();
}
size_t peakHeapBytes() {
    return peak.load();
}
void resetPeakHeapBytes() {
    peak.store(live.load());
}

}  // namespace test

void* operator new(size_t size) {
    // malloc(0) may return null, which counted would take for exhausted memory, so an empty
    // request asks for one byte.
    return counted(std::malloc(size ? size : 1));
}
void* operator new[](size_t size) {
    return counted(std::malloc(size ? size : 1));
}
void* operator new(size_t size, std::align_val_t align) {
    const size_t a = size_t(align);
    return counted(std::aligned_alloc(a, roundedUp(size ? size : 1, a)));
}
void* operator new[](size_t size, std::align_val_t align) {
    return operator new(size, align);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, size_t) noexcept {
    release(p);
}
void operator delete[](void* p, size_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    release(p);
}
