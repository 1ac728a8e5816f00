// Reads arbitrary bytes as one flat JSON object; what it accepts must survive a round trip through the
// line writer. Also decodes the bytes leniently, which must never fail or grow the text.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/json/JsonLines.h"
#include "core/json/JsonObjectWriter.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  require(qv::utf8ToWideLenient(text).size() <= size);

  const bool refuseDuplicates = size > 0 && (data[0] & 1) != 0;
  const auto members = qv::parseFlatJsonObject(text, refuseDuplicates);
  if (!members) {
    require(members.error().kind == qv::ErrorKind::InvalidData);
    return 0;
  }

  qv::JsonObjectWriter writer;
  std::size_t written = 0;
  for (const auto& [key, value] : *members) {
    switch (value.kind) {
      case qv::FlatJsonValue::Kind::Text:
        writer.member(key, value.text);
        break;
      case qv::FlatJsonValue::Kind::Integer:
        writer.intMember(key, value.integer);
        break;
      case qv::FlatJsonValue::Kind::Flag:
        writer.boolMember(key, value.flag);
        break;
      case qv::FlatJsonValue::Kind::Null:
        continue;  // the line writer has no null member
    }
    ++written;
  }
  const auto again = qv::parseFlatJsonObject(writer.finish(), true);
  require(again.hasValue() && again->size() == written);
  for (const auto& [key, value] : *again) {
    const auto& original = members->at(key);
    require(original.kind == value.kind && original.text == value.text && original.integer == value.integer &&
            original.flag == value.flag);
  }
  return 0;
}
