/*
 * Groups paths that share an exact file name and lengthens a suffix of parent folders until the
 * members of a group can be told apart. Paths are split once up front, and each group holds
 * indexes into the input, so the display names come out in input order however the map sorts its
 * keys.
 */
#include "formats/naming/DistinctPathNames.h"

#include <map>
#include <set>

namespace qv {

namespace {

constexpr std::u16string_view kNameSeparator = u" \u2014 ";  // blank, em dash, blank

struct SplitPath {
  std::vector<std::u16string> components;
  bool absolute = false;
};

// The `depth` nearest parent folders, outermost first, joined by "/"; a leading "/" when the parents
// run out at the root of an absolute path.
std::u16string suffixOf(const SplitPath& path, std::size_t depth) {
  // The last component is the file name and no parent. At depth 2, "/a/x.log" runs out of parents
  // and gives "/a", while "/c/b/x.log" gives "c/b".
  const std::size_t parents = path.components.empty() ? 0 : path.components.size() - 1;
  const std::size_t taken = std::min(depth, parents);
  std::u16string suffix = taken < depth && path.absolute ? u"/" : u"";
  for (std::size_t i = parents - taken; i < parents; ++i) {
    if (i > parents - taken) suffix += u'/';
    suffix += path.components[i];
  }
  return suffix;
}

bool allDistinct(const std::vector<std::u16string>& suffixes) {
  return std::set<std::u16string>(suffixes.begin(), suffixes.end()).size() == suffixes.size();
}

}  // namespace

std::vector<std::u16string> splitPathComponents(std::u16string_view path) {
  std::vector<std::u16string> components;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(u'/', start);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > start) components.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

std::vector<std::u16string> distinctPathNames(const std::vector<std::u16string>& paths) {
  std::vector<SplitPath> split;
  std::vector<std::u16string> names;
  std::map<std::u16string, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    split.push_back({splitPathComponents(paths[i]), paths[i].starts_with(u'/')});
    names.push_back(split.back().components.empty() ? paths[i] : split.back().components.back());
    groups[names.back()].push_back(i);
  }
  std::vector<std::u16string> display = names;
  for (const auto& [name, members] : groups) {
    if (members.size() < 2) continue;
    std::vector<std::u16string> suffixes;
    // All members of a group share one depth. Identical paths stay equal at every depth, so they
    // end at depth 3 with the same display name.
    for (std::size_t depth = 1; depth <= kMaxDistinctDepth; ++depth) {
      suffixes.clear();
      for (std::size_t index : members) suffixes.push_back(suffixOf(split[index], depth));
      if (allDistinct(suffixes)) break;  // else depth 3 is used anyway
    }
    for (std::size_t k = 0; k < members.size(); ++k) {
      // A relative path without folders has no suffix: "x.log" stays bare beside "x.log — logs".
      if (!suffixes[k].empty()) display[members[k]] = name + std::u16string(kNameSeparator) + suffixes[k];
    }
  }
  return display;
}

}  // namespace qv
