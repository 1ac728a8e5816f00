#pragma once
// Every change of AI access by the user goes to the application log, in the category application.

#include <string_view>

namespace qv::app {

// "AI access changed by the user (" + place + "): " + text, at INFO.
void logAiAccessChange(std::u16string_view place, std::u16string_view text);

}  // namespace qv::app
