/*
 * Finds the owner of a command id by binary search over sorted bands that do not overlap. run()
 * and state() ask the tab commands first and fall back to the owner, while available() asks the
 * owner alone.
 */
#include "app/framehost/commandtable/CommandTable.h"

#include <algorithm>

namespace qv::app {

bool CommandTable::add(std::uint16_t first, std::uint16_t last, Handler run, StateOf state,
                       Available available) {
  if (last < first || !run) return false;
  // Finds the first band that ends at or after `first`, the only one that needs checking. With
  // 10..19 and 30..39 routed, 15..25 meets 10..19 and is refused; 20..29 meets 30..39, which
  // starts later, and goes in before it, keeping the order.
  const auto at = std::lower_bound(routes_.begin(), routes_.end(), first,
                                   [](const Route& route, std::uint16_t id) { return route.last < id; });
  if (at != routes_.end() && at->first <= last) return false;
  routes_.insert(at, Route{first, last, std::move(run), std::move(state), std::move(available)});
  return true;
}

void CommandTable::addTabCommands(std::vector<std::uint16_t> ids, TabRun run, TabStateOf state) {
  if (ids.empty() || !run) return;
  tabCommands_.push_back(TabCommands{std::move(ids), std::move(run), std::move(state)});
}

const CommandTable::Route* CommandTable::find(std::uint16_t id) const {
  const auto at =
      std::lower_bound(routes_.begin(), routes_.end(), id,
                       [](const Route& route, std::uint16_t value) { return route.last < value; });
  return at != routes_.end() && at->first <= id ? &*at : nullptr;
}

bool CommandTable::run(std::uint16_t id) const {
  // A tab that returns false leaves the id to the next entry and at last to the owner.
  for (const TabCommands& tab : tabCommands_)
    if (std::find(tab.ids.begin(), tab.ids.end(), id) != tab.ids.end() && tab.run(id)) return true;
  const Route* route = find(id);
  if (route == nullptr) return false;
  route->run(id);
  return true;
}

std::optional<CommandItemState> CommandTable::state(std::uint16_t id) const {
  for (const TabCommands& tab : tabCommands_)
    if (tab.state && std::find(tab.ids.begin(), tab.ids.end(), id) != tab.ids.end())
      if (std::optional<CommandItemState> inFront = tab.state(id)) return inFront;
  const Route* route = find(id);
  if (route == nullptr) return std::nullopt;
  // An owner without a state function gets the default: enabled and unchecked.
  return route->state ? route->state(id) : CommandItemState{};
}

std::optional<bool> CommandTable::available(std::uint16_t id) const {
  const Route* route = find(id);
  if (route == nullptr) return std::nullopt;
  if (route->available) return route->available(id);
  return route->state ? route->state(id).enabled : true;
}

}  // namespace qv::app
