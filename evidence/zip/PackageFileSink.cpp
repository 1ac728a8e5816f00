/*
 * Gathers small writes in memory and hands them to the file in order once the next would overflow
 * the buffer; flush comes last, since it gives up the file.
 */
#include "evidence/zip/PackageFileSink.h"

#include <unistd.h>

#include "core/base/Error.h"

namespace qv {

PackageFileSink::PackageFileSink(UniqueHandle file) : file_(std::move(file)) {
  buffer_.reserve(kBufferBytes);
}

Status PackageFileSink::write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferBytes) {
    if (auto drained = drain(); !drained) return drained;
  }
  // The buffer is empty here, drained or never filled, so a large piece written directly cannot
  // overtake earlier bytes.
  if (bytes.size() >= kBufferBytes) return writeAll(bytes);
  buffer_ += bytes;
  return ok();
}

Status PackageFileSink::flush() {
  if (auto drained = drain(); !drained) return drained;
  if (::fsync(file_.get()) != 0) return lastError("flush the evidence package");
  file_ = UniqueHandle();
  return ok();
}

Status PackageFileSink::drain() {
  auto written = writeAll(buffer_);
  buffer_.clear();
  return written;
}

Status PackageFileSink::writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(file_.get(), bytes.data(), bytes.size());
    if (n <= 0) return lastError("write the evidence package");
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
    written_ += static_cast<std::uint64_t>(n);
  }
  return ok();
}

}  // namespace qv
