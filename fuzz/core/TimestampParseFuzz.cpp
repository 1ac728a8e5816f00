// Timestamp readers on arbitrary UTF-16 text: no crash, no read past the text, and results that keep
// their promises (a prefix never longer than the text or 64 units, ticks within their kind's range).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/time/TimestampParse.h"
#include "core/time/TimestampPieces.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  // Most interesting inputs are ASCII: also read the bytes one per unit.
  std::u16string ascii(data, data + size);

  for (const std::u16string& input : {text, ascii}) {
    qv::RecordTime time = qv::parseTimestamp(input);
    if (time.kind == qv::TimeKind::timeOfDay && (time.ticks < 0 || time.ticks >= qv::kTicksPerDay))
      std::abort();
    if (time.kind == qv::TimeKind::local && time.ticks < 0) std::abort();
    if (time.kind == qv::TimeKind::none && time.ticks != 0) std::abort();
    std::size_t prefix = qv::timestampPrefixLength(input);
    if (prefix > input.size() || prefix > 64) std::abort();
    qv::TextCursor cursor{input, 0};
    qv::readZoneOffset(cursor);
    if (cursor.pos > input.size()) std::abort();
  }
  std::size_t pos = 0;
  qv::readHexQuad(std::string_view(reinterpret_cast<const char*>(data), size), pos);
  return 0;
}
