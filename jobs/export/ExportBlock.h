#pragma once
// The bytes of an export on their way to its sink. Texts are encoded straight into one block, UTF-8 or
// UTF-16 LE, with no string made per cell or per line; the block grows only for a row larger than it.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

class ExportBlock {
 public:
  explicit ExportBlock(bool utf16, std::size_t capacity);

  bool utf16() const { return utf16_; }
  // The most bytes one UTF-16 unit of a text can take (a lone surrogate is three bytes of UTF-8).
  std::size_t textBytesPerUnit() const { return utf16_ ? 2 : 3; }
  std::size_t asciiBytes(std::size_t count) const { return utf16_ ? count * 2 : count; }

  // Room for `bytes` more bytes. The puts below check nothing: their caller reserves first.
  void reserve(std::size_t bytes) {
    if (used_ + bytes > storage_.size()) grow(bytes);
  }
  void putAscii(char c) {
    storage_[used_++] = c;
    if (utf16_) storage_[used_++] = '\0';
  }
  void putAscii(std::string_view text);
  // Bytes already in the export's encoding (a byte order mark).
  void putBytes(std::string_view bytes);
  // UTF-8 turns an unpaired surrogate into U+FFFD; UTF-16 LE keeps every unit as it is.
  void putText(std::u16string_view text);

  std::string_view bytes() const { return {storage_.data(), used_}; }
  std::size_t size() const { return used_; }
  void clear() { used_ = 0; }

 private:
  void grow(std::size_t bytes);

  std::string storage_;
  std::size_t used_ = 0;
  bool utf16_ = false;
};

}  // namespace qv
