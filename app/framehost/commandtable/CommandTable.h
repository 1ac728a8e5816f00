#pragma once
// Command ids to the component that owns them: its handler and the state of its menu items. The window
// asks the table before its own commands, so that it needs to know no feature's commands. A kind of tab
// may take commands it shares with the log views while it is the active tab: it is asked first.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qv::app {

// How a component's command shows on a menu: grayed or not, checked or not.
struct CommandItemState {
  bool enabled = true;
  bool checked = false;
};

class CommandTable {
 public:
  using Handler = std::function<void(std::uint16_t id)>;
  using StateOf = std::function<CommandItemState(std::uint16_t id)>;
  // Whether the window carries the command out when it arrives from elsewhere (a key, another window):
  // a command whose handler says why it cannot run now is available though its item is grayed. Without
  // one, a command is available exactly when its item is enabled.
  using Available = std::function<bool(std::uint16_t id)>;

  // Routes the ids `first`..`last` to a component. False, and nothing routed, when an id of the band is
  // routed already: two owners of one command would make the menu lie about one of them.
  bool add(std::uint16_t first, std::uint16_t last, Handler run, StateOf state,
           Available available = nullptr);
  bool add(std::uint16_t id, Handler run, StateOf state, Available available = nullptr) {
    return add(id, id, std::move(run), std::move(state), std::move(available));
  }

  // The ids a kind of tab carries out itself while it is the active tab, before their owner or the
  // window: `run` is false when no such tab took the id; `state`, where it gives one, is the item's
  // state then. Whether the window carries a command out stays its owner's answer.
  using TabRun = std::function<bool(std::uint16_t id)>;
  using TabStateOf = std::function<std::optional<CommandItemState>(std::uint16_t id)>;
  void addTabCommands(std::vector<std::uint16_t> ids, TabRun run, TabStateOf state);

  bool routes(std::uint16_t id) const { return find(id) != nullptr; }
  // Runs the handler of the active tab that takes the id, else the owner's; false when neither does.
  bool run(std::uint16_t id) const;
  // The active tab's state of the item, else the owner's; none when neither gives one.
  std::optional<CommandItemState> state(std::uint16_t id) const;
  // Whether the owner carries the command out now; none when no component owns the id.
  std::optional<bool> available(std::uint16_t id) const;

 private:
  struct Route {
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    Handler run;
    StateOf state;
    Available available;
  };
  struct TabCommands {
    std::vector<std::uint16_t> ids;
    TabRun run;
    TabStateOf state;
  };
  const Route* find(std::uint16_t id) const;

  std::vector<Route> routes_;  // ordered by `first`, bands apart
  std::vector<TabCommands> tabCommands_;
};

}  // namespace qv::app
