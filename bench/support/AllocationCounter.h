#pragma once
// Counts every heap allocation of the benchmark program, so a benchmark can report allocations per
// item. Include it in exactly one source file of a program: it replaces the global operator new.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace qv::bench {

inline std::atomic<std::uint64_t> allocations{0};

inline std::uint64_t allocationCount() {
  return allocations.load(std::memory_order_relaxed);
}

}  // namespace qv::bench

// The counting operator new allocates with malloc, so its delete frees with free; g++ sees the pair
// only after inlining them into standard containers and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  qv::bench::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
