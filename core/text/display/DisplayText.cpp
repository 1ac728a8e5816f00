/*
 * Shortens and cleans texts for display and builds small fixed ones. Lengths count UTF-16 units,
 * not characters, so both ways of cutting take care not to leave the high half of a split pair at
 * the end.
 */
#include "core/text/display/DisplayText.h"

#include "core/base/Format.h"
#include "core/text/find/CharClass.h"

namespace qv {

namespace {

bool isOneLineBlank(char16_t c) {
  return c <= 32 || c == 127 || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::u16string_view cutToLength(std::u16string_view text, std::size_t maxLength) {
  if (text.size() <= maxLength) return text;
  // With a limit of 3, two letters and an emoji (4 units) would end in the emoji's high half, so
  // only the two letters remain.
  if (maxLength > 0 && isHighSurrogate(text[maxLength - 1])) --maxLength;
  return text.substr(0, maxLength);
}

std::u16string clipToLength(std::u16string_view text, std::size_t maxLength, bool* clipped) {
  if (clipped) *clipped = text.size() > maxLength;
  return std::u16string(cutToLength(text, maxLength));
}

bool oneLineClip(std::u16string_view text, std::size_t maxLength, std::u16string& out) {
  out.clear();
  bool pendingBlank = false;
  for (char16_t c : text) {
    if (isOneLineBlank(c)) {
      // Only remembers the blank: a run counts once, a leading one is dropped because `out` is
      // still empty, and a trailing one is never written.
      pendingBlank = !out.empty();
      continue;
    }
    const std::size_t needed = out.size() + (pendingBlank ? 1 : 0);
    // With a limit of 3, "a bc" has filled "a b" when "c" arrives, and the result is "a b…", one
    // unit over the limit. Trailing blanks never get here, so they cause no ellipsis.
    if (needed >= maxLength) {
      // The low half of a pair did not fit: its high half goes too.
      if (!out.empty() && isHighSurrogate(out.back())) out.pop_back();
      out.push_back(kEllipsis);
      return true;
    }
    if (pendingBlank) out.push_back(u' ');
    out.push_back(c);
    pendingBlank = false;
  }
  return false;
}

std::u16string_view fileNameOfPath(std::u16string_view path) {
  // A path that ends in a separator gives an empty name.
  const std::size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

std::u16string eventLevelText(std::uint8_t level) {
  switch (level) {
    case 0:
    case 4:
      return u"Information";
    case 1:
      return u"Critical";
    case 2:
      return u"Error";
    case 3:
      return u"Warning";
    case 5:
      return u"Verbose";
    default:
      return format(u"Level {}", level);
  }
}

std::u16string timeOfDayPattern(int parts, char16_t separator) {
  constexpr std::u16string_view kParts[] = {u"HH", u"mm", u"ss"};
  std::u16string text;
  // Counts above three stop at the seconds; zero or less gives an empty text.
  for (int i = 0; i < parts && i < 3; ++i) {
    if (i > 0 && separator != 0) text.push_back(separator);
    text += kParts[i];
  }
  return text;
}

std::u16string safeFileStem(std::u16string_view fileName) {
  // The stem ends at the first dot, so "con.tar.gz" counts as "con"; without a dot, find gives
  // npos and the whole name is the stem.
  const std::u16string_view stem = fileName.substr(0, fileName.find(u'.'));
  const bool reserved = stem == u"con" || stem == u"prn" || stem == u"aux" || stem == u"nul" ||
                        (stem.size() == 4 && (stem.starts_with(u"com") || stem.starts_with(u"lpt")) &&
                         isAsciiDigit(stem.back()));
  std::u16string safe;
  safe.reserve(fileName.size() + 1);
  if (reserved) safe.push_back(u'_');
  safe.append(fileName);
  return safe;
}

}  // namespace qv
