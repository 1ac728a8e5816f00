/*
 * Finds a query's matches in one text at a time, through three matchers behind one interface.
 * makeTextMatcher picks among them: a field condition first, then a regular expression, else a
 * literal. The literal matcher compares units, the regular-expression one repeats engine calls to
 * get past empty matches, and the structured one parses the text as a record and reports where the
 * matched field stands. They reuse buffers between calls, so even a plain find changes state.
 */
#include "search/matchers/TextMatcher.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <span>

#include "core/regex/Regex.h"
#include "core/regex/RegexMatch.h"
#include "core/text/find/CharClass.h"
#include "formats/extraction/FieldCondition.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"
#include "search/matchers/AsciiCommonness.h"

namespace qv {

namespace {

constexpr std::u16string_view kEmptyText = u"Empty search text";
constexpr std::u16string_view kInvalidCondition =
    u"Invalid field condition (examples: level = ERROR, sc-status >= 500, id exists)";
constexpr std::u16string_view kRegexOutOfMemory = u"Out of memory for the regular expression";

// Candidate start positions tested together on the two anchors before any is verified.
constexpr std::size_t kAnchorBatch = 8;

constexpr TextMatch kNotFound{};

// Unit by unit, so that positions in the upper-cased text are those of the original.
void upperInto(std::u16string_view text, std::u16string& out) {
  // One unit in, one unit out: u_toupper leaves ß as it is instead of growing it to SS, and a
  // surrogate half passes unchanged.
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char16_t>(u_toupper(text[i]));
}

class LiteralMatcher : public TextMatcher {
 public:
  // An ASCII needle without case gets its own path: the text is compared in place, without an
  // upper-cased copy, and folds by A-Z alone. A non-ASCII needle without case needs the whole text
  // upper-cased on each call.
  LiteralMatcher(std::u16string_view text, bool matchCase)
      : matchCase_(matchCase), asciiPath_(!text.empty() && isAsciiText(text) && !matchCase) {
    if (asciiPath_) {
      folded_.resize(text.size());
      std::transform(text.begin(), text.end(), folded_.begin(), lowerAsciiLetter<char16_t>);
      anchors_ = chooseNeedleAnchors(std::span<const char16_t>(folded_));
    } else if (matchCase) {
      needle_ = text;
    } else {
      upperInto(text, needle_);
    }
  }

  Result<TextMatch> find(std::u16string_view text, std::uint64_t from) override {
    if (asciiPath_) return findAscii(text, from);
    const std::size_t at = subject(text).find(needle_, std::min<std::uint64_t>(from, text.size()));
    return at == std::u16string_view::npos ? kNotFound : TextMatch{at, at + needle_.size(), true};
  }

  Result<TextMatch> findLast(std::u16string_view text, std::uint64_t before) override {
    if (before == 0) return kNotFound;
    if (asciiPath_) {
      // Every occurrence in turn, each search one unit after the last, so that overlaps count.
      TextMatch last;
      for (TextMatch m = findAscii(text, 0); m.found && m.begin < before; m = findAscii(text, m.begin + 1)) {
        last = m;
      }
      return last;
    }
    // rfind takes the last start allowed, hence the minus one; the zero check above keeps it from
    // wrapping. For "aa" in "aaaa" with before = 3 it starts at 2 and answers 2 to 4, which ends
    // past `before`.
    const std::size_t at = subject(text).rfind(needle_, before - 1);
    return at == std::u16string_view::npos ? kNotFound : TextMatch{at, at + needle_.size(), true};
  }

 private:
  // The view may point into scratch_, so it holds until the next call. As folding keeps positions,
  // an offset found in it is valid in the text.
  std::u16string_view subject(std::u16string_view text) {
    if (matchCase_) return text;
    upperInto(text, scratch_);
    return scratch_;
  }

  bool anchorsHold(std::u16string_view text, std::size_t at) const {
    auto holds = [&](std::size_t anchor) {
      const char16_t c = text[at + anchor];
      const char16_t wanted = folded_[anchor];
      return c == wanted || c == upperAsciiLetter(wanted);
    };
    return holds(anchors_.first) && holds(anchors_.second);
  }

  bool verify(std::u16string_view text, std::size_t at) const {
    for (std::size_t i = 0; i < folded_.size(); ++i) {
      if (lowerAsciiLetter(text[at + i]) != folded_[i]) return false;
    }
    return true;
  }

  TextMatch findAscii(std::u16string_view text, std::uint64_t from) const {
    const std::size_t length = folded_.size();
    // The length test comes first because the subtraction would wrap on a text shorter than the
    // needle.
    if (text.size() < length || from > text.size() - length) return kNotFound;
    const std::size_t lastStart = text.size() - length;
    std::size_t at = from;
    // This bound keeps the second anchor of the batch's last candidate inside the text, while
    // lastStart does the same for verify. With 17 units, a needle of 8 and the second anchor at 1,
    // the batch at 8 may run (8 + 1 + 8 = 17), but lastStart is 9, so it tries just 8 and 9.
    while (text.size() >= at + anchors_.second + kAnchorBatch) {
      for (std::size_t k = 0; k < kAnchorBatch && at + k <= lastStart; ++k) {
        if (anchorsHold(text, at + k) && verify(text, at + k)) return {at + k, at + k + length, true};
      }
      at += kAnchorBatch;
    }
    for (; at <= lastStart; ++at) {
      if (verify(text, at)) return {at, at + length, true};
    }
    return kNotFound;
  }

  bool matchCase_;
  bool asciiPath_;
  std::u16string needle_;  // the text, or upper-cased without case outside ASCII
  std::u16string folded_;  // the ASCII path's needle, A-Z lowered
  NeedleAnchors anchors_;
  std::u16string scratch_;  // the upper-cased subject
};

class RegexMatcher : public TextMatcher {
 public:
  RegexMatcher(RegexCode code, RegexMatchSettings settings, std::u16string prefix)
      : prefix_(std::move(prefix)), code_(std::move(code)), settings_(std::move(settings)) {}

  Result<TextMatch> find(std::u16string_view text, std::uint64_t from) override {
    std::size_t start = std::min<std::uint64_t>(from, text.size());
    if (!prefix_.empty()) {
      // Every match begins with the prefix: where it does not occur, the engine need not run.
      start = text.find(prefix_, start);
      if (start == std::u16string_view::npos) return kNotFound;
    }
    return matchFrom(text, start);
  }

  Result<TextMatch> findLast(std::u16string_view text, std::uint64_t before) override {
    TextMatch last;
    // Each search starts where the last match ended, so overlaps do not count: "aa" in "aaa" with
    // before = 3 gives 0 here, while a literal gives 1. As matchFrom never answers an empty match,
    // start moves on.
    for (std::size_t start = 0; start < before;) {
      auto m = matchFrom(text, start);
      if (!m) return m.error();
      if (!m->found || m->begin >= before) break;
      last = *m;
      start = m->end;
    }
    return last;
  }

 private:
  // Empty matches are never answers: the search moves one character on past each.
  Result<TextMatch> matchFrom(std::u16string_view text, std::size_t start) {
    start = std::min(start, text.size());
    if (start > 0 && start < text.size() && isHighSurrogate(text[start - 1]) && isLowSurrogate(text[start])) {
      ++start;
    }
    while (true) {
      auto matched = settings_.match(text, start);
      if (!matched) return matched.error();
      if (!*matched) return kNotFound;
      const auto span = settings_.group(0);
      if (!span) return kNotFound;
      // For x* in "abx" the engine gives empty matches at 0 and 1, then 2 to 3, which is the
      // answer.
      if (span->begin < span->end) return TextMatch{span->begin, span->end, true};
      // An empty match at the end leaves nowhere to go; without this check the pair test below
      // would read past the text.
      if (span->begin >= text.size()) return kNotFound;
      start = span->begin + 1;
      if (isHighSurrogate(text[span->begin]) && start < text.size() && isLowSurrogate(text[start])) ++start;
    }
  }

  std::u16string prefix_;
  RegexCode code_;  // the settings point into it; it stays in place when moved
  // Declared after code_, so it is destroyed before the code it points into.
  RegexMatchSettings settings_;
};

// Operators for which a line lacking the condition's value can be dismissed unparsed. A comparison
// can hold without it: 503 satisfies >= 500.
bool quickRejectable(FieldConditionOp op) {
  return op == FieldConditionOp::Equals || op == FieldConditionOp::Contains ||
         op == FieldConditionOp::StartsWith || op == FieldConditionOp::EndsWith;
}

// Formats whose parsers may give field values that are not written as such in the line.
bool parsedRegardless(FormatKind kind) {
  return kind == kFormatSyslog3164 || kind == kFormatSyslog5424 || kind == kFormatFix;
}

// Gives at most one match per text, the field that satisfies the condition; find and findLast
// differ just in the side of the position on which it must begin.
class StructuredMatcher : public TextMatcher {
 public:
  StructuredMatcher(FieldCondition condition, std::shared_ptr<const FormatContext> format)
      : condition_(std::move(condition)), format_(std::move(format)) {}

  Result<TextMatch> find(std::u16string_view text, std::uint64_t from) override {
    TextMatch m = locate(text);
    return m.found && m.begin >= from ? m : kNotFound;
  }

  Result<TextMatch> findLast(std::u16string_view text, std::uint64_t before) override {
    TextMatch m = locate(text);
    return m.found && m.begin < before ? m : kNotFound;
  }

 private:
  TextMatch locate(std::u16string_view text) {
    // The raw search compares exactly, so it can spare the parse only when the condition respects
    // case.
    if (condition_.matchCase && quickRejectable(condition_.op) && !parsedRegardless(format_->kind) &&
        text.find(condition_.value) == std::u16string_view::npos) {
      return kNotFound;
    }
    // A line the parser rejects is still tested when fields were read from it.
    if (!format_->parseLine(text, record_) && record_.fields.empty()) return kNotFound;
    const RecordField* field = condition_.matchedField(record_);
    if (!field) return kNotFound;
    std::uint64_t begin = field->valueBegin;
    std::uint64_t end = field->valueEnd;
    if (condition_.op == FieldConditionOp::Exists && field->keyEnd > field->keyBegin) begin = field->keyBegin;
    begin = std::min<std::uint64_t>(begin, text.size());
    // Views mark the match: an empty value still gets one unit, within the line.
    if (end <= begin) end = std::min<std::uint64_t>(begin + 1, text.size());
    // In a line of 12 units an empty value at 10 is marked 10 to 11; at 12 there is no unit left
    // to give, and the match is found but empty.
    return {begin, std::max(begin, end), true};
  }

  FieldCondition condition_;
  std::shared_ptr<const FormatContext> format_;
  ParsedRecord record_;
};

std::shared_ptr<const FormatContext> structuredFormat(std::shared_ptr<const FormatContext> format) {
  // An absent format must be replaced, as locate reads format_ without a null test.
  if (format && format->kind != kFormatText) return format;
  return makeSharedFormatContext(makeFormatContext(kFormatJsonl, {}, {}));
}

}  // namespace

Checked<std::unique_ptr<TextMatcher>> makeTextMatcher(const SearchQuery& query,
                                                      std::shared_ptr<const FormatContext> format) {
  if (query.text.empty()) return Refusal{std::u16string(kEmptyText)};
  if (query.fieldCondition) {
    auto condition = parseFieldCondition(query.text);
    if (!condition) return Refusal{std::u16string(kInvalidCondition)};
    condition->matchCase = query.matchCase;
    return std::unique_ptr<TextMatcher>(
        std::make_unique<StructuredMatcher>(std::move(*condition), structuredFormat(std::move(format))));
  }
  if (query.regex) {
    auto code = compileRegex(query.text, query.matchCase);
    if (!code) return code.refusal();
    auto settings = RegexMatchSettings::create(*code);
    if (!settings) return Refusal{std::u16string(kRegexOutOfMemory)};
    // RegexMatcher seeks the prefix by exact comparison, so a pattern without case must have none,
    // or matches in the other case would be missed.
    std::u16string prefix = query.matchCase ? regexLiteralPrefix(query.text) : std::u16string();
    return std::unique_ptr<TextMatcher>(
        std::make_unique<RegexMatcher>(std::move(*code), std::move(*settings), std::move(prefix)));
  }
  return std::unique_ptr<TextMatcher>(std::make_unique<LiteralMatcher>(query.text, query.matchCase));
}

}  // namespace qv
