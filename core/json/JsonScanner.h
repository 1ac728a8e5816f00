#pragma once
// Decides whether a text is one complete JSON object or array, without building anything.

#include <string_view>

namespace qv::json {

// Leading spaces, tabs and U+FEFF and trailing blanks are ignored. Containers may nest 64 deep.
bool isJsonContainerText(std::u16string_view text);

}  // namespace qv::json
