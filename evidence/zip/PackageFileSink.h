#pragma once
// A package's file being written: buffered writes, flushed to the disk at the end. Dropped unflushed, its
// bytes so far are abandoned with it; the owner deletes the file.

#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "core/export/ExportSink.h"
#include "core/system/UniqueHandle.h"

namespace qv {

class PackageFileSink final : public ExportSink {
 public:
  static constexpr std::size_t kBufferBytes = 262'144;
  explicit PackageFileSink(UniqueHandle file);
  Status write(std::string_view bytes) override;
  // Everything written so far, the buffered part included.
  std::uint64_t size() const { return written_ + buffer_.size(); }
  // Writes the buffer, syncs and closes the file.
  Status flush();

 private:
  Status drain();
  Status writeAll(std::string_view bytes);
  UniqueHandle file_;
  std::string buffer_;
  std::uint64_t written_ = 0;
};

}  // namespace qv
