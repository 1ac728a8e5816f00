// The application-log head recognisers on arbitrary lines: the reading of an ASCII line as its bytes and
// the reading of its text must agree (whether a head is complete, whether the line continues a record),
// with the general analysis, a loose header and learnt layouts; and every span a head gives lies inside
// its line; the head read for its time and level alone agrees with the whole one. The first byte picks the
// context; its top bit reads the rest as UTF-16 units.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/families/AppLogHead.h"
#include "formats/families/LineRecognisers.h"
#include "formats/profile/FormatContext.h"

namespace {

qv::AppLogLayout layoutNumber(unsigned number) {
  using K = qv::AppLogTokenKind;
  using S = qv::AppLogSlot;
  qv::AppLogLayout layout;
  switch (number % 3) {
    case 1:
      layout.tokenKinds = {K::Timestamp, K::Level, K::Bracketed, K::Component};
      layout.tokenRoles = {S::Timestamp, S::Level, S::Thread, S::Component};
      layout.count = 4;
      break;
    case 2:
      layout.tokenKinds = {K::Level, K::Timestamp};
      layout.tokenRoles = {S::Level, S::Timestamp};
      layout.count = 2;
      break;
    default:
      break;  // none: the general analysis
  }
  return layout;
}

void checkSpan(qv::TextSpan span, std::size_t size) {
  if (span.begin > span.end || span.end > size) std::abort();
}

void checkHead(const qv::LineHead& head, std::size_t size) {
  if (!head.complete) return;
  checkSpan(head.timestamp, size);
  checkSpan(head.level, size);
  checkSpan(head.logger, size);
  checkSpan(head.thread, size);
  for (std::size_t i = 0; i < head.contextCount; ++i) checkSpan(head.contexts[i], size);
  if (head.messageStart > size) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  qv::FormatContext context;
  context.kind = qv::kFormatAppLog;
  context.appLogLooseHeader = (data[0] & 1) != 0;
  context.appLogBracketFields = (data[0] >> 1) & 3;
  context.appLogLayout = layoutNumber(data[0] >> 3);
  const bool wide = (data[0] & 0x80) != 0;
  std::u16string text;
  if (wide) {
    for (std::size_t i = 1; i + 1 < size; i += 2)
      text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  } else {
    text.assign(data + 1, data + size);
  }

  const qv::LineHeader header = qv::analyzeLineHeader(text);
  if (qv::lineHeaderComplete(text) != header.complete) std::abort();
  qv::LineHead head;
  const bool continues = qv::appLogLineContinues(context, text, &head);
  if (continues != qv::appLogLineContinues(context, text, nullptr)) std::abort();
  checkHead(head, text.size());
  // The head read for its time and level alone decides alike and places those two alike.
  qv::LineHead timed;
  if (qv::appLogLineContinuesTimeAndLevel(context, text, timed) != continues) std::abort();
  if (timed.complete != head.complete) std::abort();
  if (head.complete &&
      (timed.hasTimestamp != head.hasTimestamp || timed.timestamp.begin != head.timestamp.begin ||
       timed.timestamp.end != head.timestamp.end || timed.hasLevel != head.hasLevel ||
       timed.level.begin != head.level.begin || timed.level.end != head.level.end))
    std::abort();

  // An ASCII line read as its bytes.
  std::string bytes;
  for (const char16_t unit : text) {
    if (unit >= 0x80) return 0;
    bytes.push_back(static_cast<char>(unit));
  }
  if (qv::lineHeaderComplete(std::string_view(bytes)) != header.complete) std::abort();
  if (qv::appLogAsciiLineContinues(context, bytes) != continues) std::abort();
  return 0;
}
