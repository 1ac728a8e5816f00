#pragma once
// The builder of one flat JSON object on one line of UTF-8, for JSON Lines journals.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/ids/Identifier.h"

namespace qv {

class JsonObjectWriter {
 public:
  JsonObjectWriter();

  void key(std::string_view name);
  void member(std::string_view name, std::string_view utf8);
  void addText(std::string_view name, std::u16string_view text);
  void intMember(std::string_view name, std::int64_t value);
  void unsignedMember(std::string_view name, std::uint64_t value);
  void boolMember(std::string_view name, bool value);
  // Closes the object and hands over its text; the writer is left empty.
  std::string finish();

 private:
  std::string text_;
  bool first_ = true;
};

// The text of an identifier: the prefix as 16 lower-case hex digits, "-", the 16 bytes as 32.
std::string formatIdUtf8(std::uint64_t prefix, const FileIdBytes& bytes);

}  // namespace qv
