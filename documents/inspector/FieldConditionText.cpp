#include "documents/inspector/FieldConditionText.h"

#include "core/text/find/CharClass.h"
#include "formats/extraction/FieldCondition.h"

namespace qv {

namespace {

// Characters that mean something to the condition parser or to a reader of the condition.
constexpr std::u16string_view kSignificant = u"\"'=<>!\\";

bool isPlainValue(std::u16string_view value) {
  if (value.empty()) return false;
  for (char16_t c : value) {
    if (isControl(c) || isUnicodeWhiteSpace(c) || kSignificant.find(c) != std::u16string_view::npos)
      return false;
  }
  return true;
}

// The text stands only when parsing it gives back exactly the test that was meant.
std::optional<std::u16string> checked(std::u16string text, std::u16string_view name, FieldConditionOp op,
                                      std::u16string_view value) {
  auto parsed = parseFieldCondition(text);
  if (!parsed || parsed->field != name || parsed->op != op || parsed->value != value) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::u16string> fieldEqualsCondition(std::u16string_view name, std::u16string_view value) {
  std::u16string head = std::u16string(name) + u" = ";
  // A plain word can still end like an existence test ("a = x exists"): then it is quoted too.
  if (isPlainValue(value)) {
    if (auto text = checked(head + std::u16string(value), name, FieldConditionOp::Equals, value)) return text;
  }
  return checked(head + u"\"" + std::u16string(value) + u"\"", name, FieldConditionOp::Equals, value);
}

std::optional<std::u16string> fieldExistsCondition(std::u16string_view name) {
  return checked(std::u16string(name) + u" exists", name, FieldConditionOp::Exists, {});
}

}  // namespace qv
