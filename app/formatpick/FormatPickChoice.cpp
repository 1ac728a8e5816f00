/*
 * Turns a format into picker text by comparing it with the picker's choices.
 */
#include "app/formatpick/FormatPickChoice.h"

namespace qv::app {

std::u16string formatChoiceName(const std::vector<FormatPickChoice>& choices, const FormatReference& format) {
  for (const FormatPickChoice& choice : choices)
    if (sameFormat(choice.format, format)) return choice.name;
  return formatIdText(format) + u" (not installed)";
}

std::u16string formatChoiceText(const std::vector<FormatPickChoice>& choices, std::size_t position,
                                const FormatReference& format) {
  // A position past the end, or one holding another format, falls back to a lookup by format,
  // which leaves out the star.
  if (position < choices.size() && sameFormat(choices[position].format, format))
    return (choices[position].favourite ? u"\u2605 " : u"") + choices[position].name;
  return formatChoiceName(choices, format);
}

}  // namespace qv::app
