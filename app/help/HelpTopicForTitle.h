#pragma once
// Which help page a dialog's title asks for, when F1 is pressed inside the dialog.

#include <string_view>

namespace qv::app {

// A title holding "Custom Format Studio" gives "custom-formats"; otherwise the longest known title
// start the title begins with picks the topic; "index" when none does.
std::u16string_view helpTopicForWindowTitle(std::u16string_view title);

}  // namespace qv::app
