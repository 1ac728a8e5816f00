/*
 * Finds one group of a pattern in a text, using a plain search for the literal to avoid running
 * the engine where no match is possible.
 */
#include "formats/regex/CaptureRegex.h"

namespace qv {

Result<CaptureRegex> CaptureRegex::create(RegexCode code, std::uint32_t group, std::u16string literal) {
  auto settings = RegexMatchSettings::create(code);
  if (!settings) return settings.error();
  return CaptureRegex(std::move(code), group, std::move(literal), std::move(*settings));
}

Result<std::optional<CaptureRange>> CaptureRegex::extract(std::u16string_view text) {
  std::size_t start = 0;
  // No match can start before the literal prefix, so matching begins there; passing the whole text
  // keeps offsets relative to its start.
  if (!literalPrefix_.empty()) {
    start = text.find(literalPrefix_);
    if (start == std::u16string_view::npos) return std::optional<CaptureRange>();
  }
  auto found = settings_.match(text, start);
  if (!found) return found.error();
  if (!*found) return std::optional<CaptureRange>();
  const auto span = settings_.group(group_);
  if (!span) return std::optional<CaptureRange>();
  return std::optional<CaptureRange>(CaptureRange{span->begin, span->end});
}

}  // namespace qv
