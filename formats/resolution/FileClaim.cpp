/*
 * Tests a profile's file rules against a path and a text sample and reports the name and content
 * results separately. matchFileClaim takes the name part itself and leaves the content part to
 * testContent, which fills the line counters in the same FileClaim. Weighing the two parts is left
 * to the caller, findClaimingProfile.
 */
#include "formats/resolution/FileClaim.h"

#include <algorithm>

#include "core/text/display/DisplayText.h"
#include "core/text/find/CharClass.h"
#include "core/text/find/Wildcard.h"
#include "formats/record/RecordType.h"

namespace qv {

namespace {

// With dropDot, ".log" and "log" mean the same. A pattern that is empty, or becomes so once its
// dot is dropped, matches nothing.
bool anyMatches(const std::vector<std::u16string>& patterns, std::u16string_view text, bool dropDot) {
  for (std::u16string_view pattern : patterns) {
    if (dropDot && pattern.starts_with(u'.')) pattern.remove_prefix(1);
    if (!pattern.empty() && wildcardMatch(pattern, text)) return true;
  }
  return false;
}

void testContent(const CompiledFormat& format, std::u16string_view sample, FileClaim& claim) {
  FormatDiagnostics ignored;  // a search the engine gives up on counts as no match
  std::size_t start = 0;
  while (claim.linesTested < kMaxClaimLines) {
    const std::size_t end = sample.find_first_of(u"\r\n", start);
    // A sample can stop in the middle of a line, and testing such a fragment could give a wrong
    // answer.
    if (end == std::u16string_view::npos) break;  // the text after the last line end is not used
    std::u16string_view line = sample.substr(start, end - start);
    // "\r\n" counts as one line end; a lone "\r" or "\n" is one too.
    start = end + (sample.substr(end).starts_with(u"\r\n") ? 2 : 1);
    if (line.empty()) continue;
    line = line.substr(0, kMaxClaimLineLength);
    // The cut may fall inside a surrogate pair; dropping the orphaned half keeps the line
    // well-formed at its end.
    if (line.size() == kMaxClaimLineLength && isHighSurrogate(line.back())) line.remove_suffix(1);
    ++claim.linesTested;
    if (searchProfilePattern(format.content, line, nullptr, nullptr, ignored, u"fileMatch.content")) {
      ++claim.linesMatched;
    }
  }
  const std::uint64_t minLines = std::max<std::uint64_t>(format.definition.fileMatch.minLines, 1);
  // A short sample lowers the bar: with minLines 5, three tested lines need 3 matches and ten need
  // 5. With no tested line, linesMatched is 0 and the claim fails.
  const std::uint64_t needed = std::min(std::max<std::uint64_t>(claim.linesTested, 1), minLines);
  claim.contentMatched = claim.linesMatched > 0 && claim.linesMatched >= needed;
}

}  // namespace

FileClaim matchFileClaim(const CompiledFormat& format, std::u16string_view path, std::u16string_view sample) {
  FileClaim claim;
  const FileMatch& rules = format.definition.fileMatch;
  const std::u16string_view name = fileNameOfPath(path);
  const std::size_t dot = name.find(u'.');
  // "app.log.1" is tested as "log.1", so an extension pattern "log" without a wildcard does not
  // cover it.
  if (dot != std::u16string_view::npos && anyMatches(rules.extensions, name.substr(dot + 1), true)) {
    claim.nameMatched = true;
  }
  if (anyMatches(rules.names, name, false)) claim.nameMatched = true;
  claim.hasNameRules = !rules.extensions.empty() || !rules.names.empty();
  if (format.content.pattern) {
    claim.contentTested = true;
    testContent(format, sample, claim);
  }
  return claim;
}

}  // namespace qv
