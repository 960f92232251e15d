// heap_count.cpp - the counting replacements of the global operator new and delete:
// each takes its memory from malloc and counts the calls and the usable bytes.
#include "hostsim/testing/heap_count.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Both counters are constant-initialized, so allocations made during other files' static
// initialization are already counted correctly.
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::int64_t> g_liveBytes{0};

// A null result throws before either counter changes, so failed requests are not counted.
void* Counted(void* p) {
    if (!p) throw std::bad_alloc();
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // Adds what malloc really set aside, which may exceed the request; Release subtracts the same
    // measure, so a freed block nets to zero.
    g_liveBytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}

// malloc(0) may return null, which Counted would take for exhaustion, so a zero request asks for
// one byte.
void* Allocate(std::size_t n) { return Counted(std::malloc(n ? n : 1)); }

// aligned_alloc wants a size that is a multiple of the alignment.
void* AllocateAligned(std::size_t n, std::align_val_t a) {
    const std::size_t align = static_cast<std::size_t>(a);
    // Rounds up to whole alignments: n = 40 with align = 32 gives 71 / 32 * 32 = 64. Zero bytes
    // become one full alignment.
    const std::size_t size = n ? (n + align - 1) / align * align : align;
    return Counted(std::aligned_alloc(align, size));
}

void Release(void* p) noexcept {
    if (!p) return;
    // The size must be read before free, after which the block may no longer be queried.
    g_liveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

namespace hostsim {
namespace testing {

HeapCount CountHeap() {
    // Two separate loads: while other threads allocate, the pair may not belong to one instant.
    return {g_allocations.load(std::memory_order_relaxed), g_liveBytes.load(std::memory_order_relaxed)};
}

}  // namespace testing
}  // namespace hostsim

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    // An exception leaving this noexcept function would end the program, so failure becomes null
    // here.
    try {
        return Allocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(n, a);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t& t) noexcept { return operator new(n, a, t); }

void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
// Memory from aligned_alloc goes back through plain free, so the alignment is not needed.
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
// The nothrow forms run when a constructor throws after a nothrow new.
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
