#pragma once
// The one interface every reader of bytes goes through.

#include <cstdint>
#include <span>

#include "core/base/Result.h"

namespace qv {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to buffer.size() bytes from `offset`; fewer only at the end of the data.
  virtual Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) = 0;
  // True when readAt may be called from several threads at once.
  virtual bool readsConcurrently() const { return false; }
  // The `length` bytes from `offset` when the source holds them in memory already, for a reader that would
  // only copy them out and read the copy; empty otherwise. They stay as they are while the source lives.
  virtual std::span<const std::uint8_t> heldBytes(std::uint64_t /*offset*/, std::uint64_t /*length*/) const {
    return {};
  }
  // The descriptor of the file whose bytes readAt gives as they lie, for a reader that maps its pages in
  // place of reading them; -1 where every read must go through readAt.
  virtual int mappableHandle() const { return -1; }
};

}  // namespace qv
