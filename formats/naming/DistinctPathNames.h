#pragma once
// Short display names for a list of paths: each path's file name, and for names that occur more than
// once, the fewest parent folders (up to three) that tell them apart, after an em dash.
//
// Linux: "/" is the only separator and names compare exactly, so "App.log" and "app.log" are already
// distinct names. A suffix that reaches the root of an absolute path begins with "/" ("app.log — /"
// for "/app.log"), as the drive did on Windows.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::size_t kMaxDistinctDepth = 3;

// The components between "/" separators; empty ones (doubled, leading or trailing "/") left out.
std::vector<std::u16string> splitPathComponents(std::u16string_view path);

// One display name per path, in the same order.
std::vector<std::u16string> distinctPathNames(const std::vector<std::u16string>& paths);

}  // namespace qv
