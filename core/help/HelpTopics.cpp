/*
 * Builds the places where a help page may be found, purely as text. Nothing here looks at the disk
 * or the network, so a caller has to try the candidates itself.
 */
#include "core/help/HelpTopics.h"

#include <algorithm>

namespace qv {
namespace {

constexpr std::u16string_view kSeparators = u"/\\";

std::u16string pageBelow(std::u16string_view folder, std::u16string_view topic) {
  std::u16string path(folder);
  path += u"/help/";
  path += topic;
  path += u".html";
  return path;
}

}  // namespace

bool isKnownHelpTopic(std::u16string_view topic) {
  return std::find(kHelpTopics.begin(), kHelpTopics.end(), topic) != kHelpTopics.end();
}

std::vector<std::u16string> helpFileCandidates(std::u16string_view executableFolder,
                                               std::u16string_view topic) {
  std::u16string_view folder = executableFolder;
  // Trimming first matters for the parent: with "/opt/app/bin/" the last separator would otherwise
  // be the trailing one, and the "parent" would be the folder itself.
  while (!folder.empty() && kSeparators.find(folder.back()) != std::u16string_view::npos)
    folder.remove_suffix(1);
  std::vector<std::u16string> candidates{pageBelow(folder, topic)};
  // "/opt/app/bin" gives three candidates, below "/opt/app/bin", "/opt/app" and
  // "/opt/app/share/varnek". A bare "bin" has no separator and gives one.
  if (const std::size_t last = folder.find_last_of(kSeparators); last != std::u16string_view::npos) {
    const std::u16string_view parent = folder.substr(0, last);
    candidates.push_back(pageBelow(parent, topic));
    // Installed: the executable in <prefix>/bin, its pages in <prefix>/share/varnek/help.
    std::u16string shared(parent);
    shared += u"/share/varnek";
    candidates.push_back(pageBelow(shared, topic));
  }
  return candidates;
}

std::u16string onlineHelpAddress(std::u16string_view baseAddress, std::u16string_view topic) {
  if (baseAddress.empty()) return {};
  std::u16string address(baseAddress);
  if (address.back() != u'/') address += u'/';
  address += topic;
  address += u".html";
  return address;
}

}  // namespace qv
