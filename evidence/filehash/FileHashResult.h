#pragma once
// The SHA-256 fingerprint of one file as it is stored on disk, with what was seen of the file before and
// after it was read: a file that changed while it was read gets no fingerprint of its own.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/files/FileIdentity.h"

namespace qv {

enum class FileHashStatus : std::uint8_t {
  pending = 0,
  hashing = 1,
  completed = 2,
  changed = 3,
  failed = 4,
  cancelled = 5,
  denied = 6,
};

struct FileHashResult {
  std::u16string path;
  FileHashStatus status = FileHashStatus::pending;
  std::array<std::uint8_t, 32> digest{};
  std::uint64_t bytesHashed = 0;
  std::uint64_t expectedSize = 0;
  FileIdentity identityBefore;
  std::uint64_t sizeBefore = 0;
  std::int64_t lastWriteBefore = 0;
  FileIdentity identityAfter;
  std::uint64_t sizeAfter = 0;
  std::int64_t lastWriteAfter = 0;
  bool replacedAtPath = false;
  std::int64_t startedAt = 0, finishedAt = 0;
  std::u16string errorMessage;
  std::string errorCategory;  // "not_found", "access_denied", "read_failed", "not_a_file", "internal"

  // 64 lower-case hex digits for a completed or changed result, else empty.
  std::u16string sha256Hex() const;
  // What changed while the file was read; empty unless the status is changed.
  std::u16string changeText() const;
};

std::u16string_view fileHashStatusName(FileHashStatus status);
std::u16string_view fileHashStatusText(FileHashStatus status);
// The part after the last "/" or backslash.
std::u16string fileNameOf(std::u16string_view path);

}  // namespace qv
