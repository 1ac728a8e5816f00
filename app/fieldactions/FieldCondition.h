#pragma once
// The find text of a "field = value" condition, as the field menus of the Record pane and the
// Inspector search for it.

#include <string>
#include <string_view>

namespace qv::app {

// name + " = " + value; the value in double quotes when it is empty, starts or ends with a space or a
// tab, or is itself enclosed in a pair of equal quotation marks (double or single) of at least two
// characters. Nothing inside is escaped.
std::u16string fieldConditionText(std::u16string_view name, std::u16string_view value);

}  // namespace qv::app
