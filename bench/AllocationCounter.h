// Counts what the program allocates through operator new: the bytes in use
// now, the most in use since a scope began, and the number of allocations.
// Linking AllocationCounter.cpp replaces the global operator new and delete
// of the whole program, so it belongs only in programs that measure (the
// benchmark and its own test binary), never in a library.
//
// The size of a block is what malloc_usable_size gives for it, the same at
// allocation and at release, so the figures do not drift and repeat from run
// to run. Memory that C libraries take with malloc directly is not counted.
#pragma once

#include <cstddef>
#include <cstdint>

namespace alloc_count {

// Bytes in use through operator new, now.
size_t CurrentBytes();
// Allocations made through operator new since the program started.
uint64_t Allocations();

// The most bytes in use from its start on, above the level at its start.
// One scope at a time: a new scope starts the peak afresh.
class Scope {
public:
  Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  size_t PeakBytes() const;
  uint64_t Allocations() const;

private:
  size_t base_;
  uint64_t allocationsAtStart_;
};

}  // namespace alloc_count
