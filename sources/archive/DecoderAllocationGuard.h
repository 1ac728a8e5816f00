#pragma once
// The guard on decoder memory: no single allocation of the archive library or of a decoder under
// it may ask for more than 256 MiB. Debian's libarchive has no allocation hook, so the guard
// redirects the malloc, calloc and realloc slots in the global offset tables of libarchive and of
// its decoder libraries (liblzma, libzstd, libbz2, liblz4, zlib) to wrappers of ours. The wrappers
// refuse only on a thread inside a `DecoderAllocationScope`, which every call of the archive
// readers opens, so other users of those libraries in the process are never affected. Memory is
// still freed by the libraries' own `free` slot, which stays untouched: the wrappers hand out
// blocks of the same allocator (also under AddressSanitizer, whose malloc the wrappers call).

#include <cstddef>
#include <cstdint>

namespace qv {

inline constexpr std::size_t kMaxDecoderAllocation = 268'435'456;  // 256 MiB

// More than kMaxDecoderAllocation at once sets the thread's `allocationRefused` flag and gives null;
// a refused realloc leaves the block as it was.
void* guardedMalloc(std::size_t bytes);
void* guardedCalloc(std::size_t count, std::size_t size);
void* guardedRealloc(void* block, std::size_t bytes);
// The bzip2 internal-error hook: the read fails instead of the process ending. The guard installs
// it in libbz2's slot of its own internal-error function.
void noteBzip2Failure(int errorCode);
// Each gives its thread flag (the bzip2 one is 1 after an internal error) and sets it back to 0.
bool takeAllocationRefused();
std::uint32_t takeBzip2InternalError();

// Redirects the allocation slots of the archive libraries and libbz2's internal-error slot, once per
// process; later calls only answer. Gives how many slots are redirected (0 when none could be found).
std::size_t installDecoderAllocationGuard();

// While one lives on a thread, the libraries' allocations on that thread go through the guard.
class DecoderAllocationScope {
 public:
  DecoderAllocationScope();
  ~DecoderAllocationScope();
  DecoderAllocationScope(const DecoderAllocationScope&) = delete;
  DecoderAllocationScope& operator=(const DecoderAllocationScope&) = delete;
};

}  // namespace qv
