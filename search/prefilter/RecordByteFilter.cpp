/*
 * Turns a compiled predicate or a search query into cheap tests on a line's raw bytes, and runs
 * the needle and column tests on a line. The two make functions keep only conditions that every
 * match must meet, so one failed test is enough to rule a line out. A condition that cannot be
 * tested exactly on bytes is left out, which lets more lines through but loses none. Hence
 * `rejects` returning false means undecided, not matched. It does not look at `regexPrefixes`;
 * NeedleLookahead seeks those together with the needles.
 */
#include "search/prefilter/RecordByteFilter.h"

#include <algorithm>
#include <cstring>

#include "core/regex/Regex.h"
#include "core/text/utf/Utf.h"
#include "formats/catalogue/SemanticRole.h"
#include "formats/profile/FormatContext.h"
#include "search/matchers/AsciiCommonness.h"
#include "search/predicates/CompiledPredicate.h"
#include "search/prefilter/CustomFieldNeedle.h"
#include "search/prefilter/RegexRequiredLiterals.h"

namespace qv {

namespace {

using Node = CompiledPredicate::Node;

// Conditions on later columns get no byte test. Outside W3C logs this keeps the split to at most
// 64 delimiters a line.
constexpr std::uint32_t kMaxTestedColumn = 63;
// Fifteen digits stay below 2^53, so the value neither overflows the integer nor loses a digit
// when it becomes a double.
constexpr std::size_t kMaxColumnDigits = 15;
// A query's literals sought in the bytes: each costs a search of the buffer, and a few decide.
constexpr std::size_t kMaxQueryLiterals = 3;

// Columns split at every delimiter byte only when no escape can hide one; quoted lines are let through
// by `rejects`.
bool splittable(const FormatContext& format) {
  // A delimiter below 0x80 is a single byte that never occurs inside a longer UTF-8 sequence, so a
  // byte search finds only real ones. The roles must be as many as the names because
  // `columnTestOf` indexes them with a position found among the names.
  const char16_t d = format.delimiter;
  return isDelimitedFormatKind(format.kind) && !format.columnNames.empty() &&
         format.columnRoles.size() == format.columnNames.size() && d != 0 && d < 0x80 && d != u'\r' &&
         d != u'\n' && format.quote < 0x80 && format.escape != EscapeMode::Backslash;
}

bool isTextOp(FieldConditionOp op) {
  return op == FieldConditionOp::Equals || op == FieldConditionOp::NotEquals ||
         op == FieldConditionOp::Contains || op == FieldConditionOp::StartsWith ||
         op == FieldConditionOp::EndsWith;
}

bool isNumberOp(FieldConditionOp op) {
  return op == FieldConditionOp::Greater || op == FieldConditionOp::GreaterOrEqual ||
         op == FieldConditionOp::Less || op == FieldConditionOp::LessOrEqual;
}

std::optional<std::uint32_t> columnOf(const FormatContext& format, std::u16string_view name) {
  // W3C logs join their date and time columns into one timestamp field.
  if (!isAsciiText(name) || (format.kind == kFormatIis && sameWordNoCase(name, u"timestamp")))
    return std::nullopt;
  // Where two columns share a name, the first one is taken.
  for (std::size_t i = 0; i < format.columnNames.size(); ++i) {
    if (sameWordNoCase(format.columnNames[i], name)) return static_cast<std::uint32_t>(i);
  }
  return std::nullopt;
}

std::optional<ColumnTest> columnTestOf(const Node& node, const FormatContext& format) {
  const FieldCondition& condition = node.condition;
  auto column = columnOf(format, condition.field);
  if (!column || *column > kMaxTestedColumn) return std::nullopt;
  ColumnTest test;
  test.column = *column;
  test.op = condition.op;
  test.matchCase = condition.matchCase;
  if (isTextOp(condition.op) && isAsciiText(condition.value)) {
    test.text = toUtf8(condition.value);
    // Lowered once here, so that `textRejects` has only the line's side left to lower.
    if (!test.matchCase)
      std::transform(test.text.begin(), test.text.end(), test.text.begin(), lowerAsciiLetter<char>);
    return test;
  }
  // A severity column compares level words as numbers: its digits alone do not decide.
  if (isNumberOp(condition.op) && node.valueNumber && format.columnRoles[*column] != SemanticRole::Severity) {
    test.numeric = true;
    test.number = *node.valueNumber;
    return test;
  }
  return std::nullopt;
}

// A text condition's literal, or the literal prefix a regular expression's matcher looks for before it
// runs the engine (so a line without it is one the expression cannot match).
std::optional<Needle> needleOf(const Node& node, PredicateKind kind) {
  // An empty literal must not become a needle: `find` never finds one, so `rejects` would drop
  // every line.
  if (node.kind != kind || node.recordScope || node.literal.empty() || !isAsciiText(node.literal)) {
    return std::nullopt;
  }
  const std::string bytes = toUtf8(node.literal);
  return Needle({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, !node.literalMatchCase);
}

// Whether the column rules the line out.
bool numberRejects(const ColumnTest& test, std::span<const std::uint8_t> column) {
  // An empty or overlong column is left undecided, as is one with any byte that is not a digit,
  // such as "-5" or "3.5". With Greater and 50, "0042" reads as 42, the comparison fails and the
  // line is ruled out.
  if (column.empty() || column.size() > kMaxColumnDigits) return false;
  std::uint64_t value = 0;
  for (std::uint8_t b : column) {
    if (b < '0' || b > '9') return false;
    value = value * 10 + (b - '0');
  }
  return !compareConditionNumbers(test.op, static_cast<double>(value), test.number);
}

bool textRejects(const ColumnTest& test, std::span<const std::uint8_t> column) {
  // Kept between calls so that its storage is reused; `text` may point into it until the function
  // returns.
  thread_local std::string folded;
  std::string_view text(reinterpret_cast<const char*>(column.data()), column.size());
  if (!test.matchCase) {
    // Only ASCII letters are lowered here, while Unicode also folds some others to ASCII ones (the
    // Kelvin sign to k), so such a column is left undecided.
    if (std::any_of(column.begin(), column.end(), [](std::uint8_t b) { return b > 0x7F; })) return false;
    folded.assign(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), lowerAsciiLetter<char>);
    text = folded;
  }
  switch (test.op) {
    case FieldConditionOp::Equals:
      return text != test.text;
    case FieldConditionOp::NotEquals:
      return text == test.text;
    case FieldConditionOp::Contains:
      return text.find(test.text) == std::string_view::npos;
    case FieldConditionOp::StartsWith:
      return !text.starts_with(test.text);
    case FieldConditionOp::EndsWith:
      return !text.ends_with(test.text);
    default:
      return false;
  }
}

}  // namespace

bool isDelimitedFormatKind(FormatKind kind) {
  return kind == kFormatCsv || kind == kFormatCsvSemicolon || kind == kFormatTsv ||
         kind == kFormatDelimitedPipe || kind == kFormatDelimited || kind == kFormatIis ||
         kind == kFormatPgCsv;
}

bool RecordByteFilter::rejects(std::span<const std::uint8_t> line) const {
  for (const Needle& needle : needles) {
    if (!needle.find(line)) return true;
  }
  return columnsReject(line);
}

bool RecordByteFilter::columnsReject(std::span<const std::uint8_t> line) const {
  if (columnTests.empty() || line.empty()) return false;
  if (w3c && line.front() == '#') return false;  // a directive
  if (quote != 0 && std::memchr(line.data(), quote, line.size()) != nullptr) return false;

  thread_local std::vector<std::size_t> delimiters;
  delimiters.clear();
  // Column n ends at delimiter n counted from zero, so a highest column of 2 needs three
  // delimiters. A W3C line is split to its end because its columns are counted next.
  const std::size_t wanted = w3c ? line.size() : static_cast<std::size_t>(maxColumn) + 1;
  for (std::size_t at = 0; at < line.size() && delimiters.size() < wanted;) {
    const void* hit = std::memchr(line.data() + at, delimiter, line.size() - at);
    if (!hit) break;
    const std::size_t position =
        static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - line.data());
    delimiters.push_back(position);
    at = position + 1;
  }
  // With another number of columns, positions can't be relied on to fit the format's names.
  if (w3c && delimiters.size() + 1 != columnCount) return false;

  for (const ColumnTest& test : columnTests) {
    // Two delimiters make three columns, so an index equal to the count is still the last column.
    if (test.column > delimiters.size()) continue;  // the line has no such column
    // In "a,b,c" the delimiters lie at 1 and 3: column 1 is [2, 3), and column 2 runs from 4 to
    // the line's end.
    const std::size_t begin = test.column == 0 ? 0 : delimiters[test.column - 1] + 1;
    const std::size_t end = test.column < delimiters.size() ? delimiters[test.column] : line.size();
    const auto column = line.subspan(begin, end - begin);
    if (test.numeric ? numberRejects(test, column) : textRejects(test, column)) return true;
  }
  return false;
}

std::shared_ptr<const RecordByteFilter> makeQueryByteFilter(const SearchQuery& query) {
  if (!query.regex || !query.matchCase || query.fieldCondition) return nullptr;
  auto filter = std::make_shared<RecordByteFilter>();
  // Going through `needleOf` drops empty and non-ASCII literals, so these take up none of the
  // `kMaxQueryLiterals` places.
  const auto add = [&](std::u16string literal) {
    Node node;
    node.kind = PredicateKind::regex;
    node.literal = std::move(literal);
    node.literalMatchCase = true;
    if (auto needle = needleOf(node, PredicateKind::regex))
      filter->regexPrefixes.push_back(std::move(*needle));
  };
  add(regexLiteralPrefix(query.text));  // every match begins with it
  // Every match also holds the expression's other literal pieces: the longest are the rarest, and a piece
  // that another one holds says nothing more.
  std::vector<std::u16string> pieces = regexRequiredLiterals(query.text);
  // Longest first also lets `held` catch each shorter piece inside a longer one already added:
  // after "timeout", "time" is skipped.
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
  const auto held = [&](const std::u16string& piece) {
    return std::any_of(filter->regexPrefixes.begin(), filter->regexPrefixes.end(), [&](const Needle& needle) {
      const std::string bytes = toUtf8(piece);
      return std::string_view(reinterpret_cast<const char*>(needle.bytes().data()), needle.size())
                 .find(bytes) != std::string_view::npos;
    });
  };
  for (std::u16string& piece : pieces) {
    if (filter->regexPrefixes.size() >= kMaxQueryLiterals) break;
    if (!held(piece)) add(std::move(piece));
  }
  if (filter->regexPrefixes.empty()) return nullptr;
  return filter;
}

std::shared_ptr<const RecordByteFilter> makeRecordByteFilter(const CompiledPredicate& predicate,
                                                             const FormatContext& format) {
  if (!predicate.root || predicate.timeCount > 0) return nullptr;
  const Node& root = *predicate.root;
  // A line lacking one alternative may still match by another, so no single test could rule it
  // out.
  if (root.kind == PredicateKind::any) return nullptr;
  // A root that is a single condition is treated as a conjunction of one.
  std::span<const Node> top = root.kind == PredicateKind::all ? std::span<const Node>(root.children)
                                                              : std::span<const Node>(&root, 1);
  auto filter = std::make_shared<RecordByteFilter>();
  const bool delimited = splittable(format);
  if (delimited) {
    filter->delimiter = static_cast<std::uint8_t>(format.delimiter);
    filter->quote = static_cast<std::uint8_t>(format.quote);
    filter->w3c = format.kind == kFormatIis;
    filter->columnCount = format.columnNames.size();
  }
  for (const Node& node : top) {
    if (auto needle = needleOf(node, PredicateKind::text)) {
      filter->needles.push_back(std::move(*needle));
    } else if (auto prefix = needleOf(node, PredicateKind::regex)) {
      filter->regexPrefixes.push_back(std::move(*prefix));
    } else if (auto value = customFieldNeedle(node, format)) {
      filter->needles.push_back(std::move(*value));
    } else if (node.kind == PredicateKind::field && delimited) {
      if (auto test = columnTestOf(node, format)) {
        // `columnsReject` stops splitting after this column, so it must cover every test added.
        filter->maxColumn = std::max(filter->maxColumn, static_cast<std::int32_t>(test->column));
        filter->columnTests.push_back(std::move(*test));
      }
    }
  }
  // Without a single test the filter could rule out nothing, so the caller gets none.
  if (filter->needles.empty() && filter->regexPrefixes.empty() && filter->columnTests.empty()) return nullptr;
  return filter;
}

}  // namespace qv
