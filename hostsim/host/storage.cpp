// storage.cpp - where the records that every frame passes over live: vessel records and
// attachment points in storage of their own, one after another in the order they are made.
#include <sys/mman.h>

#include <new>

#include "hostsim/host/internal.h"

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace hostsim {
namespace internal {

namespace {
constexpr std::size_t kChunk = std::size_t{2} << 20;  // bytes: a large page
constexpr std::size_t kLine = 64;                    // bytes: a cache line
constexpr std::size_t kBits = 64;                    // places per word of a chunk's map

// A chunk's memory: kChunk bytes at a multiple of kChunk (so that the kernel can back it
// with one large page, which it is asked to), taken from a mapping twice as large.
char* MapChunk() {
    void* m = mmap(nullptr, 2 * kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(m);
    const std::uintptr_t base = (at + kChunk - 1) & ~(kChunk - 1);
    if (base > at) munmap(m, base - at);
    if (base + kChunk < at + 2 * kChunk) munmap(reinterpret_cast<void*>(base + kChunk), at + 2 * kChunk - base - kChunk);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(base), kChunk, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<char*>(base);
}
}  // namespace

RecordPool::RecordPool(std::size_t size)
    : stride_((size + kLine - 1) / kLine * kLine), perChunk_(kChunk / stride_) {}

void* RecordPool::Take() {
    for (; firstFree_ < chunks_.size(); ++firstFree_) {
        Chunk& c = chunks_[firstFree_];
        if (c.free == 0) continue;
        for (std::size_t w = 0; w < c.used.size(); ++w) {
            if (c.used[w] == ~std::uint64_t{0}) continue;
            const std::size_t place = w * kBits + static_cast<std::size_t>(__builtin_ctzll(~c.used[w]));
            c.used[w] |= std::uint64_t{1} << (place % kBits);
            --c.free;
            char* p = c.base + place * stride_;
            ASAN_UNPOISON_MEMORY_REGION(p, stride_);
            return p;
        }
    }
    Chunk c{MapChunk(), std::vector<std::uint64_t>((perChunk_ + kBits - 1) / kBits, 0), perChunk_};
    // The places past the last of the chunk's map are taken for good.
    if (perChunk_ % kBits) c.used.back() = ~std::uint64_t{0} << (perChunk_ % kBits);
    ASAN_POISON_MEMORY_REGION(c.base, kChunk);
    chunks_.push_back(std::move(c));
    firstFree_ = chunks_.size() - 1;
    return Take();
}

void RecordPool::Give(void* p) noexcept {
    const char* at = static_cast<const char*>(p);
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
        Chunk& c = chunks_[i];
        if (at < c.base || at >= c.base + kChunk) continue;
        const std::size_t place = static_cast<std::size_t>(at - c.base) / stride_;
        c.used[place / kBits] &= ~(std::uint64_t{1} << (place % kBits));
        ++c.free;
        ASAN_POISON_MEMORY_REGION(p, stride_);
        if (i < firstFree_) firstFree_ = i;
        return;
    }
}

}  // namespace internal

namespace {
// The storage of vessel records and of attachment points, each made when first used and
// kept for the process's life (the world, which deletes its vessels last of all,
// outlives every static object).
internal::RecordPool& VesselRecords() {
    static internal::RecordPool* const pool = new internal::RecordPool(sizeof(Vessel));
    return *pool;
}
internal::RecordPool& Points() {
    static internal::RecordPool* const pool = new internal::RecordPool(sizeof(AttachPoint));
    return *pool;
}
}  // namespace

void* detail::TakePointPlace() { return Points().Take(); }
void detail::GivePointPlace(void* p) noexcept { Points().Give(p); }

void* Vessel::operator new(std::size_t size) {
    return size == sizeof(Vessel) ? VesselRecords().Take() : ::operator new(size);
}

void Vessel::operator delete(void* p, std::size_t size) noexcept {
    if (size == sizeof(Vessel)) VesselRecords().Give(p);
    else ::operator delete(p);
}

}  // namespace hostsim
