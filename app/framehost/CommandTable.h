#pragma once
// Command ids to the component that owns them: its handler and the state of its menu items. The window
// asks the table before its own commands, so that it needs to know no feature's commands.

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

  bool routes(std::uint16_t id) const { return find(id) != nullptr; }
  // Runs the owner's handler; false when no component owns the id.
  bool run(std::uint16_t id) const;
  // The owner's state of the item; none when no component owns the id.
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
  const Route* find(std::uint16_t id) const;

  std::vector<Route> routes_;  // ordered by `first`, bands apart
};

}  // namespace qv::app
