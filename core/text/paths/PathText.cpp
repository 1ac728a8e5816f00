/*
 * Resolves and compares slash-separated paths as text; the current folder, read through getcwd for
 * relative paths, is the one thing asked of the system. absolutePath splits the joined text into
 * names and rebuilds it, so its result has no trailing slash except for the root. isPathWithin
 * does no such resolving, so "." and ".." must be gone from both arguments beforehand.
 */
#include "core/text/paths/PathText.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/text/utf/Utf.h"

namespace qv {

namespace {

std::u16string currentFolder() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means the buffer was too small, so it doubles and tries again. Other errors, or a
    // buffer already past 1 MiB, give an empty text, which absolutePath passes on.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
  return utf8ToUtf16(buffer.data());
}

}  // namespace

std::u16string absolutePath(std::u16string_view path) {
  if (path.empty()) return {};
  std::u16string joined;
  if (path.front() != u'/') {
    joined = currentFolder();
    if (joined.empty()) return {};
    joined += u'/';
  }
  joined += path;

  // These views point into `joined`, which must stay unchanged until the result is built.
  std::vector<std::u16string_view> names;
  std::u16string_view rest(joined);
  while (!rest.empty()) {
    std::size_t slash = rest.find(u'/');
    std::u16string_view name = rest.substr(0, slash);
    rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
    if (name.empty() || name == u".") continue;
    if (name == u"..") {
      // A ".." at the root is dropped: "/../a/./b/../c" becomes "/a/c".
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  if (names.empty()) return u"/";
  std::u16string result;
  for (std::u16string_view name : names) {
    result += u'/';
    result += name;
  }
  return result;
}

std::u16string_view trimTrailingSeparators(std::u16string_view path) {
  while (path.size() > 1 && path.back() == u'/') path.remove_suffix(1);
  return path;
}

std::u16string joinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string result(folder);
  if (!result.empty() && result.back() != u'/') result += u'/';
  result += name;
  return result;
}

bool isPathWithin(std::u16string_view path, std::u16string_view folder) {
  folder = trimTrailingSeparators(folder);
  if (folder.empty() || path.substr(0, folder.size()) != folder) return false;
  if (path.size() == folder.size()) return true;
  // Only the root still ends with a slash after trimming, and then the boundary is already inside
  // `folder`.
  return folder.back() == u'/' || path[folder.size()] == u'/';
}

std::string nativePath(std::u16string_view path) {
  return toUtf8(path);
}

}  // namespace qv
