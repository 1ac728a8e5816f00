#pragma once
// One entry of a format picker, and the texts pickers show for a format.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "formats/catalogue/FormatReference.h"

namespace qv::app {

// (The search builder has a FormatChoice of its own: a source filter entry.)
struct FormatPickChoice {
  FormatReference format;
  std::u16string name;
  bool favourite = false;
};

// The input of the Set Format dialog.
struct FormatPickRequest {
  std::u16string title;
  std::u16string prompt;
  std::u16string configPath;   // the .varnek that will be written
  std::u16string rulePattern;  // a file rule's pattern; empty for a folder default
  bool allowNone = false;      // "(no folder default)" may be chosen
  std::vector<FormatPickChoice> choices;
  std::optional<FormatReference> current;
};

// The name of the first choice that is the same format; else its id text and " (not installed)".
std::u16string formatChoiceName(const std::vector<FormatPickChoice>& choices, const FormatReference& format);
// The choice at `position` when it is that format (after "★ " for a favourite), else formatChoiceName.
std::u16string formatChoiceText(const std::vector<FormatPickChoice>& choices, std::size_t position,
                                const FormatReference& format);

}  // namespace qv::app
