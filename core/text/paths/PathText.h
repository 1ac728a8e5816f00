#pragma once
// Path texts: lexical full paths, joining and containment. Nothing here touches the file system.

#include <string>
#include <string_view>

namespace qv {

// The absolute form of `path`: relative paths are taken from the current folder, "." and ".." names
// are resolved lexically and repeated slashes collapse. Empty when the current folder cannot be read
// or the path is empty.
std::u16string absolutePath(std::u16string_view path);

// Removes trailing slashes while the text is longer than the root "/".
std::u16string_view trimTrailingSeparators(std::u16string_view path);

// `folder`, a slash unless the folder is empty or already ends with one, and `name`.
std::u16string joinPath(std::u16string_view folder, std::u16string_view name);

// Whether `path` is `folder` or lies below it. Both are compared exactly (file names are
// case-sensitive here) and the boundary falls at a slash, so /a/bc is not within /a/b.
bool isPathWithin(std::u16string_view path, std::u16string_view folder);

// The bytes handed to system calls.
std::string nativePath(std::u16string_view path);

}  // namespace qv
