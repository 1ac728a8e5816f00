#pragma once
// The names of the single-instance lock and the request socket of one application name.

#include <string>
#include <string_view>

namespace qv {

// Every character that is not a letter or digit of any script, "-" or "_" becomes "_": the result is
// one safe file-name component.
std::u16string sanitizeObjectName(std::u16string_view name);

// The application name of a linked window: the instance scope, ".w." and the window's instance id.
std::u16string windowInstanceScope(std::u16string_view scope, std::u16string_view instanceId);

// "<folder>/<app>-<user>.lock": the lock whose holder is the main window.
std::u16string instanceLockPath(std::u16string_view folder, std::u16string_view appName);
// Whether the lock file open as `fd` is still the file at `path`: a lock taken on a file its last holder
// removed meanwhile guards nothing, and is taken again on the file now at the path.
bool lockFileInPlace(int fd, std::u16string_view path);
// "<folder>/<app>-<user>.sock": where the main window takes requests.
std::u16string instanceSocketPath(std::u16string_view folder, std::u16string_view appName);

}  // namespace qv
