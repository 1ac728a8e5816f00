/*
 * Supplies the words and short forms that the longer search descriptions are joined from. The
 * functions keep no state: each builds its text from its arguments, and the two sign tables serve
 * different needs. The field signs carry their own blanks and are joined to a name and value by
 * operatorText, while the comparison signs come bare.
 */
#include "search/describe/DescriptionTexts.h"

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/time/TimeText.h"

namespace qv {

namespace {

// Signs that take a value end in a blank and the others do not, so operatorText can append the
// value directly. The draft editor shows this text and parses it again, so a reworded sign must
// stay readable to parseFieldCondition.
std::u16string_view fieldOperatorText(FieldOp op) {
  switch (op) {
    case FieldOp::Exists:
      return u" exists";
    case FieldOp::Equals:
      return u" = ";
    case FieldOp::NotEquals:
      return u" != ";
    case FieldOp::Contains:
      return u" contains ";
    case FieldOp::StartsWith:
      return u" startswith ";
    case FieldOp::EndsWith:
      return u" endswith ";
    case FieldOp::Greater:
      return u" > ";
    case FieldOp::GreaterOrEqual:
      return u" >= ";
    case FieldOp::Less:
      return u" < ";
    case FieldOp::LessOrEqual:
      return u" <= ";
    case FieldOp::NotExists:
      return u" missing";
    case FieldOp::IsNull:
      return u" is null";
    case FieldOp::IsNotNull:
      return u" is not null";
  }
  return {};
}

bool isPathSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

}  // namespace

std::u16string_view comparisonText(CompareOp op) {
  switch (op) {
    case CompareOp::gt:
      return u">";
    case CompareOp::ge:
      return u">=";
    case CompareOp::lt:
      return u"<";
    case CompareOp::le:
      return u"<=";
    case CompareOp::eq:
      return u"=";
    case CompareOp::ne:
      return u"!=";
  }
  return u">";
}

std::u16string operatorText(const FieldCondition& condition) {
  std::u16string text = condition.field;
  text += fieldOperatorText(condition.op);
  if (fieldOpTakesValue(condition.op)) text += condition.value;
  return text;
}

std::u16string shortLocalTime(std::int64_t ticks) {
  std::u16string text = formatRecordTime(RecordTime{TimeKind::local, ticks});
  // Seconds go only once the milliseconds are gone, and only one ":00" is cut, so midnight keeps
  // its "00:00".
  if (text.ends_with(u".000")) {
    text.resize(text.size() - 4);
    if (text.ends_with(u":00")) text.resize(text.size() - 3);
  }
  return text;
}

// Returns a view into the caller's text: "D:\Logs\" gives "Logs", and a path of separators alone
// gives an empty view.
std::u16string_view lastPathPart(std::u16string_view path) {
  while (!path.empty() && isPathSeparator(path.back())) path.remove_suffix(1);
  for (std::size_t i = path.size(); i > 0; --i) {
    if (isPathSeparator(path[i - 1])) return path.substr(i);
  }
  return path;
}

// Zero takes the plural, as in "0 sequences".
std::u16string countText(std::uint64_t count, std::u16string_view singular, std::u16string_view plural) {
  return format(u"{} {}", formatThousands(count), count == 1 ? singular : plural);
}

}  // namespace qv
