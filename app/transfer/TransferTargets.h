#pragma once
// Words for the windows a tab can move to.

#include <string>
#include <string_view>

#include "app/transfer/TransferWindow.h"

namespace qv {

// Every "&" doubled, so that a window's title shows as itself in a menu.
std::u16string escapeMenuAmpersands(std::u16string_view text);

}  // namespace qv

namespace qv::app {

// "the main window", "Window 3" or "a new window".
std::u16string transferTargetLabel(const TransferWindow& target);

}  // namespace qv::app
