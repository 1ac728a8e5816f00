#pragma once
// The one way the program hands a page, a file, a folder or a web address to the desktop: xdg-open,
// run without a shell with the target as its one argument, so that its exit status and its own words
// say whether the desktop took it. Tests put their own opener in its place so that nothing is started.

#include <functional>
#include <string>
#include <string_view>

#include "core/base/Checked.h"

namespace qv {

// Given a local path (starting with "/") or a web address; answers whether the desktop took it, a
// refusal saying why it could not.
using ShellOpener = std::function<Checked<void>(std::u16string_view target)>;

Checked<void> shellOpen(std::u16string_view target);

// Shows `item` selected in the desktop's file manager where one answers on the session bus, else opens
// `folder` (the item's, or the item itself when it is a folder) through xdg-open; a stand-in opener is
// handed the folder and the bus is left alone. Answers as `shellOpen` does.
Checked<void> revealInFileManager(std::u16string_view item, std::u16string_view folder);

// Whether anything can be handed to the desktop; a refusal when xdg-open is not installed.
Checked<void> shellOpenAvailable();

// One of the program's two web addresses (`kOnlineHelpAddress`: the online help's base, else the home
// page) handed to the desktop; as `shellOpen` answers, or why there is none.
Checked<void> openWebAddress(int which);

// Replaces the opener; an empty one restores xdg-open. Answers the one it replaced.
ShellOpener setShellOpener(ShellOpener opener);

}  // namespace qv
