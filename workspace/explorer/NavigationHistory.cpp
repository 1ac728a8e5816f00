#include "workspace/explorer/NavigationHistory.h"

#include "core/text/paths/PathText.h"

namespace qv {

void NavigationHistory::leave(std::u16string_view current) {
  if (current.empty()) return;
  back_.emplace_back(current);
  if (back_.size() > kMaxBack) back_.erase(back_.begin());
  forward_.clear();
}

std::optional<std::u16string> NavigationHistory::back(std::u16string_view current) {
  if (back_.empty()) return std::nullopt;
  std::u16string target = std::move(back_.back());
  back_.pop_back();
  if (!current.empty()) forward_.emplace_back(current);
  return target;
}

std::optional<std::u16string> NavigationHistory::forward(std::u16string_view current) {
  if (forward_.empty()) return std::nullopt;
  std::u16string target = std::move(forward_.back());
  forward_.pop_back();
  if (!current.empty()) {
    back_.emplace_back(current);
    if (back_.size() > kMaxBack) back_.erase(back_.begin());
  }
  return target;
}

std::u16string_view folderLeafName(std::u16string_view path) {
  const std::u16string_view trimmed = trimTrailingSeparators(path);
  const std::size_t slash = trimmed.rfind(u'/');
  if (slash == std::u16string_view::npos || slash + 1 >= trimmed.size()) return path;
  return trimmed.substr(slash + 1);
}

std::optional<std::u16string> parentFolderOf(std::u16string_view path) {
  const std::u16string_view trimmed = trimTrailingSeparators(path);
  if (trimmed.empty() || trimmed == u"/") return std::nullopt;
  const std::size_t slash = trimmed.rfind(u'/');
  if (slash == std::u16string_view::npos) return std::nullopt;
  if (slash == 0) return std::u16string(u"/");
  return std::u16string(trimmed.substr(0, slash));
}

std::vector<std::u16string> folderChain(std::u16string_view path, std::size_t maxLevels) {
  std::vector<std::u16string> chain;
  std::optional<std::u16string> at = std::u16string(trimTrailingSeparators(path));
  while (at && !at->empty() && chain.size() < maxLevels) {
    chain.push_back(*at);
    at = parentFolderOf(*at);
  }
  return {chain.rbegin(), chain.rend()};
}

}  // namespace qv
