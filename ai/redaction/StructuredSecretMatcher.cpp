/*
 * Joins two sources of secret spans, a pattern's matches and the values found by reading the
 * text's structure, into one sorted list that is searched like any other matcher. setText only
 * stores the text; the first search after it does the scan, and later ones read the stored spans.
 * A failure of the pattern is kept and returned by each search until the next setText.
 */
#include "ai/redaction/StructuredSecretMatcher.h"

#include "ai/redaction/RuleChecks.h"
#include "ai/redaction/SecretLineTests.h"
#include "ai/redaction/SecretNames.h"
#include "ai/redaction/SecretSpans.h"

namespace qv {

namespace {

constexpr std::u16string_view kStructuredRule = u"password-assignment";

// A value the pattern found whose name says it is none (PWD holding a folder): the name is read back
// from before the value, past the separator and quotes.
bool benignValueAt(std::u16string_view text, std::size_t begin, std::size_t end) {
  // In "PWD=/home/x" the value begins at 4: the walk back passes "=" to 3, then the name's units
  // to 0, giving "PWD".
  std::size_t nameEnd = begin;
  while (nameEnd > 0 && std::u16string_view(u" \t=:\"'").find(text[nameEnd - 1]) != std::u16string_view::npos)
    --nameEnd;
  std::size_t nameBegin = nameEnd;
  while (nameBegin > 0 && isNameUnit(text[nameBegin - 1])) --nameBegin;
  return nameBegin < nameEnd &&
         isBenignSecretValue(text.substr(nameBegin, nameEnd - nameBegin), text.substr(begin, end - begin));
}

}  // namespace

StructuredSecretMatcher::StructuredSecretMatcher(std::unique_ptr<SecretMatcher> pattern)
    : pattern_(std::move(pattern)) {}

void StructuredSecretMatcher::setText(std::u16string_view text) {
  text_.assign(text);
  pending_ = true;
}

// The spans are found once per text, on first use: the pattern's matches and the structure's values.
Status StructuredSecretMatcher::prepare() {
  if (!pending_) return failed_ ? Status(*failed_) : Status();
  pending_ = false;
  failed_.reset();
  StructuredScan scan = findStructuredSecrets(text_);
  spans_ = std::move(scan.spans);
  opensBlock_ = scan.opensBlock;
  std::vector<SecretSpan> matched;
  // The value rule's test reads the name ends alone.
  findNameEnds(text_, marks_);
  // The list is in order even when returning here, since findStructuredSecrets has already sorted
  // and merged it.
  if (!assignmentPatternLineTest()(text_, marks_)) return {};
  if (Status collected = collectSecretSpans(*pattern_, text_, 0, matched); !collected) {
    failed_ = collected.error();
    return collected;
  }
  for (const SecretSpan& span : matched)
    if (!benignValueAt(text_, span.begin, span.end))
      spans_.push_back({span.begin, span.end, span.end >= text_.size()});
  // The pattern's spans stand behind the structure's, while findFrom and cutShortFrom take the
  // first span that fits, so begin order is needed. Spans 9-12 and 9-20 become one, 9-20.
  sortAndMergeSecrets(spans_);
  return {};
}

std::optional<bool> StructuredSecretMatcher::opensBlockOf(std::u16string_view text) const {
  if (pending_ || text != text_) return std::nullopt;
  return opensBlock_;
}

Result<SecretMatch> StructuredSecretMatcher::findFrom(std::size_t start) {
  if (Status ready = prepare(); !ready) return ready.error();
  for (const StructuredSecret& span : spans_)
    if (span.begin >= start) return SecretMatch{true, span.begin, span.end, span.begin, span.end};
  return SecretMatch{};
}

Result<std::optional<std::size_t>> StructuredSecretMatcher::cutShortFrom(std::size_t start) {
  if (Status ready = prepare(); !ready) return ready.error();
  // The pattern may not hold this text yet: prepare returns before handing it over when the line
  // test says no.
  pattern_->setText(text_);
  auto open = pattern_->cutShortFrom(start);
  if (!open) return open.error();
  std::optional<std::size_t> first = *open;
  for (const StructuredSecret& span : spans_) {
    if (span.begin >= start && span.reachesEnd) {
      if (!first || span.begin < *first) first = span.begin;
      break;
    }
  }
  return first;
}

Checked<std::unique_ptr<SecretMatcher>> makeRuleMatcher(std::u16string_view id, bool builtin,
                                                        std::u16string_view pattern, bool matchCase) {
  auto matcher = makeSecretMatcher(pattern, matchCase);
  // A pattern that failed to compile is returned as it is, and a rule that is not built in keeps
  // its plain matcher even under this short name.
  if (!matcher || !builtin || ruleShortName(id) != kStructuredRule) return matcher;
  return std::unique_ptr<SecretMatcher>(std::make_unique<StructuredSecretMatcher>(std::move(*matcher)));
}

}  // namespace qv
