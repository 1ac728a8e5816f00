/*
 * Tests a profile's name rules and its content pattern independently of each other and returns
 * both outcomes with the line counts behind them, leaving the verdict to the caller. The name test
 * sees the file name alone, and the content test runs only when a content pattern was compiled.
 */
#include "formats/preview/FileClaim.h"

#include <algorithm>

#include "core/text/DisplayText.h"
#include "core/text/Wildcard.h"
#include "formats/record/RecordType.h"

namespace qv {

namespace {

std::u16string_view extensionOf(std::u16string_view fileName) {
  const std::size_t dot = fileName.find(u'.');
  return dot == std::u16string_view::npos ? std::u16string_view() : fileName.substr(dot + 1);
}

bool nameMatches(const FileMatch& rules, std::u16string_view fileName) {
  const std::u16string_view extension = extensionOf(fileName);
  for (std::u16string_view pattern : rules.extensions) {
    // An extension rule may carry its dot or not: ".log" and "log" both match "app.log". A name
    // without a dot, or ending in its only one, has no extension and matches no extension rule,
    // not even "*".
    if (pattern.starts_with(u'.')) pattern.remove_prefix(1);
    if (!pattern.empty() && !extension.empty() && wildcardMatch(pattern, extension)) return true;
  }
  return std::any_of(rules.names.begin(), rules.names.end(), [&](const std::u16string& pattern) {
    return !pattern.empty() && wildcardMatch(pattern, fileName);
  });
}

// A cut that would leave the first half of a surrogate pair drops it too.
std::u16string_view cutLine(std::u16string_view line) {
  line = cutToLength(line, kClaimLineUnits);
  if (!line.empty() && line.back() >= 0xD800 && line.back() <= 0xDBFF) line.remove_suffix(1);
  return line;
}

void testContent(const CompiledFormat& format, std::u16string_view sample, FileClaim& claim) {
  FormatDiagnostics ignored;
  std::size_t pos = 0;
  while (claim.linesTested < kClaimMaxLines) {
    const std::size_t end = sample.find_first_of(u"\r\n", pos);
    if (end == std::u16string_view::npos) break;  // the text after the last line end may be cut off
    const std::u16string_view line = sample.substr(pos, end - pos);
    pos = end + (sample.substr(end, 2) == u"\r\n" ? 2 : 1);
    // Empty lines are skipped before counting, so they do not use up the 64 lines.
    if (line.empty()) continue;
    ++claim.linesTested;
    if (searchProfilePattern(format.content, cutLine(line), nullptr, nullptr, ignored, u""))
      ++claim.linesMatched;
  }
  const std::uint64_t minLines = std::max<std::uint64_t>(format.definition.fileMatch.minLines, 1);
  // A sample shorter than minLines needs a match on every tested line: with minLines 5, 3 tested
  // lines need 3 matches and 20 need 5. Without any tested line, linesMatched stays 0 and the
  // claim fails.
  const std::uint64_t needed =
      std::min<std::uint64_t>(std::max<std::uint64_t>(claim.linesTested, 1), minLines);
  claim.contentMatched = claim.linesMatched > 0 && claim.linesMatched >= needed;
}

}  // namespace

FileClaim matchFileRules(const CompiledFormat& format, std::u16string_view path, std::u16string_view sample) {
  const FileMatch& rules = format.definition.fileMatch;
  FileClaim claim;
  claim.hasNameRules = !rules.extensions.empty() || !rules.names.empty();
  claim.nameMatched = nameMatches(rules, fileNameOfPath(path));
  if (format.content.pattern) {
    claim.contentTested = true;
    testContent(format, sample, claim);
  }
  return claim;
}

}  // namespace qv
