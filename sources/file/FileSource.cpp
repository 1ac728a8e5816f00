#include "sources/file/FileSource.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <typeinfo>

#include "core/system/FileCalls.h"
#include "core/system/FileFacts.h"
#include "core/system/RegularFile.h"
#include "sources/file/FileIdentity.h"
#include "sources/file/SlowIo.h"

namespace qv {

namespace {

// One read moves at most this much, so large buffers fill in a few calls and no count overflows.
constexpr std::uint64_t kMaxReadChunk = 64ull << 20;

}  // namespace

Result<std::unique_ptr<FileSource>> FileSource::open(std::u16string_view path, bool sequentialScan,
                                                     std::optional<SizeAndWriteTime>* opened) {
  sys::FileFacts facts;
  auto fd = sys::openRegularFile(path, 0, "FileSource::open", &facts);
  if (!fd) return fd.error();
  if (sequentialScan) sys::adviseSequential(fd->get());
  std::unique_ptr<FileSource> source(new FileSource(std::move(*fd), isUnderSlowIoFolder(path)));
  // The open file's identity never changes: the facts its open was checked with give it.
  source->identity_ = identityOfFacts(facts);
  if (opened) *opened = SizeAndWriteTime{facts.size, facts.lastWriteTicks()};
  return source;
}

int FileSource::mappableHandle() const {
  return slowIo_ || typeid(*this) != typeid(FileSource) ? -1 : handle();
}

void FileSource::delayIfSlow() const {
  if (slowIo_) applySlowIoDelay();
}

Result<std::uint64_t> FileSource::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  delayIfSlow();
  std::uint64_t total = 0;
  while (total < buffer.size()) {
    const auto ask = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size() - total, kMaxReadChunk));
    auto got = sys::readAt(handle(), buffer.data() + total, ask, offset + total, "FileSource::readAt");
    if (!got) return got.error();
    total += *got;
    if (*got < ask) break;  // the end of the file, as it is now
  }
  return total;
}

Result<std::unique_ptr<FileSource>> FileSource::duplicate() {
  auto copy = sys::duplicateHandle(handle(), "FileSource::duplicate");
  if (!copy) return copy.error();
  std::unique_ptr<FileSource> source(new FileSource(std::move(*copy), slowIo_));
  source->identity_ = identity_;
  return source;
}

Result<std::uint64_t> FileSource::size() {
  delayIfSlow();
  auto facts = sys::factsOfHandle(handle(), "FileSource::size");
  if (!facts) return facts.error();
  return facts->size;
}

Result<FileIdentity> FileSource::identity() {
  delayIfSlow();
  if (identity_) return *identity_;
  return identityOfHandle(handle());
}

Result<std::u16string> FileSource::currentPath() {
  delayIfSlow();
  // A deleted file has no name left; /proc would answer the old one with " (deleted)" appended.
  auto facts = sys::factsOfHandle(handle(), "FileSource::currentPath");
  if (!facts) return facts.error();
  if (facts->links == 0) return errorFromCode(ENOENT, "FileSource::currentPath");
  return sys::pathOfHandle(handle(), "FileSource::currentPath", "FileSource::currentPath: name too long");
}

Result<std::int64_t> FileSource::creationTime() {
  delayIfSlow();
  auto facts = sys::factsOfHandle(handle(), "FileSource::creationTime");
  if (!facts) return facts.error();
  auto created = facts->creationTicks();
  if (!created) return makeError(ErrorKind::Unsupported, "FileSource::creationTime");
  return *created;
}

Result<std::int64_t> FileSource::lastWriteTime() {
  delayIfSlow();
  auto facts = sys::factsOfHandle(handle(), "FileSource::lastWriteTime");
  if (!facts) return facts.error();
  return facts->lastWriteTicks();
}

FileSource::SizeAndWriteTime FileSource::sizeAndLastWriteTime() {
  // A source that decodes its bytes, or one built on this that reads otherwise, answers each itself.
  if (typeid(*this) != typeid(FileSource)) return {size(), lastWriteTime()};
  delayIfSlow();
  auto facts = sys::factsOfHandle(handle(), "FileSource::sizeAndLastWriteTime");
  if (!facts) return {facts.error(), facts.error()};
  return {facts->size, facts->lastWriteTicks()};
}

Result<std::uint64_t> FileSource::advance(std::uint64_t /*maxBytes*/) {
  return size();
}

}  // namespace qv
