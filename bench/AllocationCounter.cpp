/*
 * Routes the replaced operator new and delete through Allocate and Release, which keep
 * process-wide atomic totals of bytes in use, peak and allocations. A Scope notes the level and
 * the allocation count when it is built and later reports the difference, so it must be built
 * before the work it measures. The counters use relaxed order: updates from several threads add
 * up, but the three values are no snapshot of one moment.
 */
#include "bench/AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> gCurrent{0};
std::atomic<size_t> gPeak{0};
std::atomic<uint64_t> gAllocations{0};

void Counted(void* p) {
  size_t n = malloc_usable_size(p);
  size_t now = gCurrent.fetch_add(n, std::memory_order_relaxed) + n;
  size_t peak = gPeak.load(std::memory_order_relaxed);
  // A failed exchange loads the current peak into peak, so the loop ends once this value is stored
  // or one at least as high is found: with now 500 against 300, another thread storing 600 first
  // ends it.
  while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {}
  gAllocations.fetch_add(1, std::memory_order_relaxed);
}

void* Allocate(size_t size, std::align_val_t align, bool nothrow) {
  // malloc may return null for zero bytes, which would be taken below for lack of memory.
  if (size == 0) size = 1;
  void* p = nullptr;
  size_t a = static_cast<size_t>(align);
  // posix_memalign refuses alignments smaller than a pointer, so small ones go to malloc, which
  // already aligns for max_align_t.
  if (a <= alignof(std::max_align_t)) {
    p = std::malloc(size);
  } else if (posix_memalign(&p, a, size) != 0) {
    p = nullptr;
  }
  if (!p) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  Counted(p);
  return p;
}

void Release(void* p) {
  if (!p) return;
  gCurrent.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}

constexpr std::align_val_t kPlain{alignof(std::max_align_t)};

}  // namespace

namespace alloc_count {

size_t CurrentBytes() { return gCurrent.load(std::memory_order_relaxed); }
uint64_t Allocations() { return gAllocations.load(std::memory_order_relaxed); }

Scope::Scope() : base_(CurrentBytes()), allocationsAtStart_(alloc_count::Allocations()) {
  gPeak.store(base_, std::memory_order_relaxed);
}

size_t Scope::PeakBytes() const {
  size_t peak = gPeak.load(std::memory_order_relaxed);
  // A later scope that starts at a lower level can leave the peak under this base; the result is
  // then zero instead of an unsigned wraparound.
  return peak > base_ ? peak - base_ : 0;
}

uint64_t Scope::Allocations() const { return alloc_count::Allocations() - allocationsAtStart_; }

}  // namespace alloc_count

void* operator new(size_t n) { return Allocate(n, kPlain, false); }
void* operator new[](size_t n) { return Allocate(n, kPlain, false); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Allocate(n, kPlain, true); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n, kPlain, true); }
void* operator new(size_t n, std::align_val_t a) { return Allocate(n, a, false); }
void* operator new[](size_t n, std::align_val_t a) { return Allocate(n, a, false); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, a, true);
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, a, true);
}

// free takes blocks from malloc and posix_memalign alike, so the forms below can ignore size and
// alignment.
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
