#pragma once
// The one way the window hands a page, a file or a web address to the desktop's browser or viewer
// (QDesktopServices, which runs xdg-open). Tests put their own opener in its place so that no browser
// is ever started.

#include <functional>
#include <string>
#include <string_view>

namespace qv::app {

// Given a local path (starting with "/") or a web address; answers an empty text when the desktop took
// it, else why it could not.
using ShellOpener = std::function<std::u16string(std::u16string_view target)>;

std::u16string shellOpen(std::u16string_view target);

// Replaces the opener; an empty one restores the desktop's. Answers the one it replaced.
ShellOpener setShellOpener(ShellOpener opener);

}  // namespace qv::app
