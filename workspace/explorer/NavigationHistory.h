#pragma once
// The Explorer's back and forward stacks of folders, newest last; the back stack keeps the 50 newest.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class NavigationHistory {
 public:
  static constexpr std::size_t kMaxBack = 50;

  // Leaving `current` for a new folder: it goes on the back stack and the forward stack is cleared.
  void leave(std::u16string_view current);
  // The folder to go back to; `current` goes on the forward stack. None with an empty stack.
  std::optional<std::u16string> back(std::u16string_view current);
  std::optional<std::u16string> forward(std::u16string_view current);

  const std::vector<std::u16string>& backStack() const { return back_; }
  const std::vector<std::u16string>& forwardStack() const { return forward_; }

 private:
  std::vector<std::u16string> back_;
  std::vector<std::u16string> forward_;
};

// The last part of a folder path ("logs" of "/var/logs/"); the path itself when it has none ("/").
std::u16string_view folderLeafName(std::u16string_view path);
// The parent of a folder; none for the root or a relative name without a separator.
std::optional<std::u16string> parentFolderOf(std::u16string_view path);
// "/", "/var", "/var/log" for "/var/log": the ancestors of a folder, root first, the folder last.
std::vector<std::u16string> folderChain(std::u16string_view path, std::size_t maxLevels = 1024);

}  // namespace qv
