/*
 * Turns the outcome of hashing one file into text: the digest as hex, what changed during the
 * read, status words and the bare file name. The functions work only on the values passed to them
 * and share no state. sha256Hex and changeText test the status first, so either can be called on
 * any result and gives an empty string where it does not apply.
 */
#include "evidence/filehash/FileHashResult.h"

#include <fmt/format.h>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

std::u16string hashSizeText(std::uint64_t bytes) {
  if (bytes < 1024) return format(u"{} bytes", bytes);
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
  double size = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  // Units stop at TB, so larger sizes just get a bigger number. 5,242,880 bytes become 5120 KB
  // before the loop and 5.0 MB after one turn.
  while (size >= 1024 && unit + 1 < std::size(kUnits)) {
    size /= 1024;
    ++unit;
  }
  return utf8ToUtf16(fmt::format("{:.1f} {}", size, kUnits[unit]));
}

}  // namespace

std::u16string FileHashResult::sha256Hex() const {
  // A changed result still has a digest, namely that of the bytes that were read, so it is shown
  // too.
  if (status != FileHashStatus::completed && status != FileHashStatus::changed) return {};
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  std::u16string hex;
  for (const std::uint8_t byte : digest) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

std::u16string FileHashResult::changeText() const {
  if (status != FileHashStatus::changed) return {};
  std::u16string text;
  const auto add = [&text](const std::u16string& part) { text += (text.empty() ? u"" : u"; ") + part; };
  if (replacedAtPath) add(u"the path names another file now (renamed or replaced)");
  if (identityAfter != identityBefore) add(u"another file was read");
  // The byte count is looked at only when both sizes agree, so a file that grew or shrank is not
  // reported twice.
  if (sizeBefore < sizeAfter)
    add(format(u"grew from {} to {} while it was read", hashSizeText(sizeBefore), hashSizeText(sizeAfter)));
  else if (sizeAfter < sizeBefore)
    add(format(u"shrank from {} to {} while it was read", hashSizeText(sizeBefore), hashSizeText(sizeAfter)));
  else if (bytesHashed != sizeBefore)
    add(format(u"{} were read of {}", hashSizeText(bytesHashed), hashSizeText(sizeBefore)));
  if (lastWriteAfter != lastWriteBefore) add(u"written while it was read");
  // Reached when the status is changed but no noted value differs, as when the file grew for a
  // moment and then went back.
  return text.empty() ? std::u16string(u"changed while it was read") : text;
}

std::u16string_view fileHashStatusName(FileHashStatus status) {
  switch (status) {
    case FileHashStatus::pending:
      return u"pending";
    case FileHashStatus::hashing:
      return u"hashing";
    case FileHashStatus::completed:
      return u"completed";
    case FileHashStatus::changed:
      return u"changedDuringHash";
    case FileHashStatus::cancelled:
      return u"cancelled";
    case FileHashStatus::denied:
      return u"denied";
    case FileHashStatus::failed:
      break;
  }
  return u"failed";
}

std::u16string_view fileHashStatusText(FileHashStatus status) {
  switch (status) {
    case FileHashStatus::pending:
      return u"Waiting";
    case FileHashStatus::hashing:
      return u"Hashing";
    case FileHashStatus::completed:
      return u"Completed";
    case FileHashStatus::changed:
      return u"Changed while hashing";
    case FileHashStatus::cancelled:
      return u"Cancelled";
    case FileHashStatus::denied:
      return u"Not allowed";
    case FileHashStatus::failed:
      break;
  }
  return u"Failed";
}

std::u16string fileNameOf(std::u16string_view path) {
  // Without a separator the whole path is the name; a path that ends in one gives an empty name.
  const std::size_t slash = path.find_last_of(u"/\\");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace qv
