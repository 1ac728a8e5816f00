#pragma once
// What the search builder needs of the window that hosts it, as callbacks the host installs once. A
// missing callback disables what needs it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace qv {
class Workspace;
}

namespace qv::app {

struct SearchBuilderHost {
  // Open documents and event logs, search sessions and custom formats.
  std::function<Workspace*()> workspace;
  // The tab the user looks at, for new "one source" and "history" sources.
  std::function<std::u16string()> currentSourcePath;
  // Where a new folder or archive source starts.
  std::function<std::u16string()> currentFolder;
  // The search that Search Results shows, for a new "results of a search" source.
  std::function<std::uint64_t()> shownSession;
  // The folder dialog over `owner`, opening at the initial folder; nothing when cancelled.
  std::function<std::optional<std::u16string>(QWidget* owner, const std::u16string& initial)> chooseFolder;
  // After every change of the draft.
  std::function<void()> changed;
  // A refusal such as a limit message.
  std::function<void(const std::u16string&)> showMessage;
  // Runs the scope estimate off the window thread.
  std::function<void(std::function<void()>)> runInBackground;
};

}  // namespace qv::app
