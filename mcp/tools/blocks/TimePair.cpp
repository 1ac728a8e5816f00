/*
 * Formats tick counts as ISO 8601 text, alone or as a UTC and local pair.
 */
#include "mcp/tools/blocks/TimePair.h"

#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeText.h"
#include "mcp/json/JsonOut.h"

namespace qv::mcp::detail {

std::u16string isoUtcText(std::int64_t ticks) {
  return asciiToUtf16(formatIsoUtc(ticks));
}

void writeTimePair(JsonOut& out, std::string_view key, std::int64_t ticks) {
  std::string local = formatIsoUtc(fileTimeToLocal(ticks).value_or(ticks));
  // The formatter ends its text with Z; local time must not carry it, and it is dropped for the
  // UTC fallback as well.
  if (!local.empty() && local.back() == 'Z') local.pop_back();
  out.key(key).beginObject().textMember("utc", formatIsoUtc(ticks)).textMember("local", local).endObject();
}

}  // namespace qv::mcp::detail
