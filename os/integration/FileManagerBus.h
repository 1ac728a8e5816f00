#pragma once
// The desktop's file manager on the session bus (org.freedesktop.FileManager1): it opens a file's
// folder with the file selected, which xdg-open cannot do.

#include <string>
#include <string_view>

namespace qv {

// Asks the file manager to show the file (or folder) selected in its folder; empty when it took the
// request, else why not (no session bus, no file manager on it, its error). Waits two seconds at most.
std::u16string showItemOnBus(std::u16string_view path);

// Whether a file manager runs on the session bus or can be started by it.
bool fileManagerOnBus();

// "file://" and the path with every byte outside the unreserved characters and "/" percent-encoded.
std::string fileUri(std::u16string_view path);

}  // namespace qv
