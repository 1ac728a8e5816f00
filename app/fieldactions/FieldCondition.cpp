/*
 * Builds the text of a field condition, quoting the value when its ends call for it.
 */
#include "app/fieldactions/FieldCondition.h"

#include "core/text/find/CharClass.h"

namespace qv::app {
namespace {

bool needsQuotes(std::u16string_view value) {
  if (value.empty() || isSpaceOrTab(value.front()) || isSpaceOrTab(value.back())) return true;
  // The length test keeps a lone quotation mark bare, as it would otherwise match itself as a
  // pair.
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
