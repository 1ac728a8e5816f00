#pragma once
// Hashes one file in budgeted steps: the first step opens it and notes its identity, size and last
// write; later steps read it in 1 MiB pieces; the last compares the file with what was noted.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/ids/Sha256.h"
#include "evidence/filehash/FileHashResult.h"
#include "sources/file/PageMatchedBuffer.h"

namespace qv {

class FileSource;

class FileHasher {
 public:
  static constexpr std::size_t kBufferBytes = 1'048'576;
  FileHasher(FileHashResult result, std::shared_ptr<std::atomic<bool>> cancel);
  ~FileHasher();
  // One step of at most `budget` bytes; true once the result is decided.
  bool step(std::uint64_t budget);
  const FileHashResult& result() const { return result_; }

 private:
  bool openFileForHash();
  bool end(FileHashStatus status);
  bool failWith(const Error& error, std::u16string_view sentence);

  FileHashResult result_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  std::unique_ptr<FileSource> file_;
  std::unique_ptr<Sha256> hash_;
  PageMatchedBuffer buffer_;
  bool grew_ = false, endedEarly_ = false;
};

}  // namespace qv
