/*
 * Replaces the global operator new and delete, in their plain, array, sized and nothrow forms,
 * with versions that pass through one Allocate and Free pair over malloc and free. That pair keeps
 * three process-wide atomic tallies: allocation calls, bytes held as malloc_usable_size reports
 * them, and the highest bytes held since the last reset. The call count rises before malloc, so a
 * failed request is counted too.
 */
#include "AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void* Allocate(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request asks malloc for one byte, so operator new does not throw where malloc(0)
    // may give null.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr) {
        // fetch_add returns the total before this block, so the size is added again to get the
        // total held after it.
        const long long live = g_live.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                               static_cast<long long>(malloc_usable_size(p));
        long long peak = g_peak.load();
        // Raises the peak only while live exceeds it; a failed exchange reloads peak, so the loop
        // ends once another thread has stored a higher one.
        while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
        }
    }
    return p;
}

void Free(void* p) {
    if (p == nullptr) return;
    // Subtracts the same usable size that Allocate added, so LiveBytes returns to its earlier
    // value.
    g_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}
} // namespace

long AllocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

long long LiveBytes() {
    return g_live.load();
}

long long PeakBytes() {
    return g_peak.load();
}

void ResetPeakBytes() {
    g_peak.store(g_live.load());
}

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void operator delete(void* p) noexcept {
    Free(p);
}

void operator delete[](void* p) noexcept {
    Free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    Free(p);
}

void operator delete[](void* p, std::size_t) noexcept {
    Free(p);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}

void operator delete(void* p, const std::nothrow_t&) noexcept {
    Free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Free(p);
}
