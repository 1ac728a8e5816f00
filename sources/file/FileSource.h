#pragma once
// The byte source of an ordinary file, local or on a network file system, read through one
// descriptor. The file is opened read-only without locks, so its writer can go on writing,
// renaming, truncating and deleting it while it is open here.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "core/files/FileIdentity.h"
#include "core/system/UniqueHandle.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/file/ByteSource.h"

namespace qv {

class FileSource : public ByteSource {
 public:
  // size() and lastWriteTime() together, as each gives them; a file answers both from one look.
  struct SizeAndWriteTime {
    Result<std::uint64_t> size;
    Result<std::int64_t> lastWrite;
  };

  // `sequentialScan` tells the system the file will be read once from start to end. `opened`, when
  // given, gets the size and last write of the open file as its check read them.
  static Result<std::unique_ptr<FileSource>> open(std::u16string_view path, bool sequentialScan = false,
                                                  std::optional<SizeAndWriteTime>* opened = nullptr);

  ~FileSource() override = default;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
  // Positioned reads of one descriptor.
  bool readsConcurrently() const override { return true; }
  // Another source on the same open file, with its own descriptor.
  virtual Result<std::unique_ptr<FileSource>> duplicate();
  virtual Result<std::uint64_t> size();
  virtual Result<FileIdentity> identity();
  // The name the file has now: it may have been renamed since it was opened.
  virtual Result<std::u16string> currentPath();
  // 100-ns ticks since 1601-01-01 UTC. The creation time fails as Unsupported on file systems
  // that keep no birth time.
  virtual Result<std::int64_t> creationTime();
  virtual Result<std::int64_t> lastWriteTime();
  virtual SizeAndWriteTime sizeAndLastWriteTime();

  // For sources that decode their bytes on demand; trivial for a file.
  virtual bool isArchiveEntry() const { return false; }
  virtual bool isComplete() const { return true; }
  virtual Result<std::uint64_t> advance(std::uint64_t maxBytes);
  virtual void releaseStream() {}
  virtual void setDecodeLimit(std::uint64_t /*bytes*/) {}
  virtual void cancel() {}
  // Why reading stopped for good (the data is damaged, a safety limit stopped it, the archive could not
  // be read, is gone or was replaced): nothing is retried, and the size is where reading stopped.
  // Only after damage or a limit does what was decoded before stay readable. None for a file.
  virtual ArchiveFailure readStopped() const { return ArchiveFailure::None; }

  bool slowIo() const { return slowIo_; }
  // The descriptor, for a reader that maps the file's pages in place of reading them; -1 where every read
  // must go through readAt: the slow-I/O simulation, or a source built on this one that reads otherwise.
  int mappableHandle() const override;

 protected:
  FileSource(UniqueHandle handle, bool slowIo) : handle_(std::move(handle)), slowIo_(slowIo) {}
  int handle() const { return handle_.get(); }

 private:
  void delayIfSlow() const;

  UniqueHandle handle_;
  bool slowIo_ = false;
  std::optional<FileIdentity> identity_;  // known from the open, else read when asked
};

}  // namespace qv
