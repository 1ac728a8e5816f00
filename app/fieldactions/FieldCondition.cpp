#include "app/fieldactions/FieldCondition.h"

namespace qv::app {
namespace {

bool isBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

bool needsQuotes(std::u16string_view value) {
  if (value.empty() || isBlank(value.front()) || isBlank(value.back())) return true;
  return value.size() >= 2 && value.front() == value.back() &&
         (value.front() == u'"' || value.front() == u'\'');
}

}  // namespace

std::u16string fieldConditionText(std::u16string_view name, std::u16string_view value) {
  std::u16string text(name);
  text += u" = ";
  if (needsQuotes(value)) {
    text += u'"';
    text += value;
    text += u'"';
  } else {
    text += value;
  }
  return text;
}

}  // namespace qv::app
