#pragma once
// Natural order for lists people read (file names, time zones, search items): the user's locale, digit
// runs compared as numbers, case ignored. "file2" sorts before "file10".

#include <string_view>

namespace qv {

bool naturalLess(std::u16string_view a, std::u16string_view b);

}  // namespace qv
