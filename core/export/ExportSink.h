#pragma once
// Where an export writer puts its already-encoded bytes: a file (FileExportSink) or memory.

#include <string>
#include <string_view>

#include "core/base/Result.h"

namespace qv {

class ExportSink {
 public:
  virtual ~ExportSink() = default;
  virtual Status write(std::string_view bytes) = 0;
};

// The bytes in memory, for the clipboard and for tests.
class MemorySink final : public ExportSink {
 public:
  Status write(std::string_view bytes) override {
    bytes_ += bytes;
    return ok();
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace qv
