// The Explorer's event-log nodes: the channels discovered on a worker the first time the root is
// expanded, the classic logs at the top and the others grouped by their names.

#include <QApplication>
#include <QMenu>
#include <QTreeWidget>

#include <algorithm>
#include <map>

#include "app/explorer/CExplorerPanel.h"
#include "app/explorer/ExplorerEvents.h"
#include "app/explorer/ExplorerSharedStates.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/find/CaseText.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"
#include "workspace/explorer/EventChannelGroups.h"

namespace qv::app {

namespace {

// Appended to a label by the two fill functions and by markChannelDenied; Node::denied records
// that a label already ends with it.
constexpr std::u16string_view kDeniedSuffix = u" \u2014 access denied";
// The order of the logs at the top. fillEventGroup skips names that isClassicChannelName accepts,
// so a name accepted there but absent here would appear nowhere in the tree.
constexpr const char16_t* kClassicOrder[] = {u"Application", u"Security", u"Setup", u"System",
                                             u"ForwardedEvents"};

// A null info leaves out the line on type and state, and so does a channel whose configuration was
// not read.
std::u16string channelTooltip(const EventChannelInfo* info, const std::u16string& channel, bool denied) {
  std::u16string text = u"Event Log \u00B7 " + channel;
  if (info != nullptr && info->configRead) {
    static const char16_t* const kTypes[] = {u"Admin", u"Operational", u"Analytic", u"Debug"};
    // The bound guards the array: an enabled log of type 1 reads "Operational log, enabled", while
    // a type of 4 or more reads "Unknown log".
    text += u"\n" + std::u16string(info->type < 4 ? kTypes[info->type] : u"Unknown") + u" log, " +
            (info->enabled ? u"enabled" : u"disabled (Varnek does not enable logs)");
  }
  if (denied) text += u"\nAccess denied - this account may not read it. Varnek does not elevate.";
  return text + u"\nDouble-click: open (recent events + LIVE)";
}

// Tells whether groups begins with the whole of segments, ignoring case: {A, B} starts with {a},
// but {A} does not start with {a, b}. Empty segments match any groups.
bool segmentsStart(const std::vector<std::u16string>& groups, const std::vector<std::u16string>& segments) {
  if (groups.size() < segments.size()) return false;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (!equalsIgnoreCase(groups[i], segments[i])) return false;
  }
  return true;
}

}  // namespace

void CExplorerPanel::requestEventChannels() {
  ensureListingExecutor();
  eventLogsState_ = 1;
  if (discovery_) {
    // A discovery still running answers nobody now.
    const std::lock_guard lock(discovery_->mutex);
    // The worker tests window under this same mutex, so from here on the old discovery cannot wake
    // the panel. Its state stays alive until the task ends, through the pointer the task captured.
    discovery_->window = nullptr;
  }
  discovery_ = std::make_shared<EventDiscovery>();
  discovery_->window = this;
  listingExecutor_->post(
      [state = discovery_] {
        auto listed = listEventChannels();
        // The lock is taken after the listing, so a slow listing does not hold up a caller that
        // wants the mutex.
        const std::lock_guard lock(state->mutex);
        if (listed) {
          state->channels = std::move(*listed);
        } else {
          state->error = listed.error();
        }
        state->done = true;
        // Posted with the lock still held, so window cannot be cleared between the test and the
        // post. Qt takes ownership of the event and delivers it in the receiver's thread.
        if (state->window != nullptr) QApplication::postEvent(state->window, new QEvent(kEventChannelsEvent));
        return false;
      },
      "task");
}

void CExplorerPanel::onEventChannels() {
  // An event from a discovery since replaced can still arrive. It finds a new one that is not done
  // and is ignored, or one that is done and collects it early; the later event then finds no
  // discovery.
  if (!discovery_) return;
  {
    const std::lock_guard lock(discovery_->mutex);
    if (!discovery_->done) return;
    channels_ = std::move(discovery_->channels);
    for (const std::u16string& name : discovery_->denied) deniedChannels_.insert(toLowerCopy(name));
    eventLogsError_ = discovery_->error ? errorText(*discovery_->error) : std::u16string();
    // The state is 1 while a discovery runs, 2 once the channels are listed and 3 after a failure,
    // when fillEventLogs shows the error in place of the nodes.
    eventLogsState_ = discovery_->error ? 3 : 2;
  }
  // Dropped outside the block above, because the lock must be released before the mutex inside
  // this object can be destroyed.
  discovery_.reset();
  fillEventLogs();
}

void CExplorerPanel::fillEventLogs() {
  if (eventRoot_ == nullptr) return;
  tree_->setUpdatesEnabled(false);
  deleteChildren(eventRoot_);
  if (eventLogsState_ == 3) {
    addMessage(eventRoot_, u"Cannot list the event logs: " + eventLogsError_);
  } else {
    // The item added last, handed to addNode so that the next one follows it and the fixed order
    // holds even when some classic logs are missing.
    QTreeWidgetItem* after = nullptr;
    for (const char16_t* classic : kClassicOrder) {
      const auto found = std::find_if(channels_.begin(), channels_.end(), [&](const EventChannelInfo& info) {
        return equalsIgnoreCase(info.name, classic);
      });
      if (found == channels_.end()) continue;
      const bool denied = deniedChannels_.contains(toLowerCopy(found->name));
      // Just the label gets the space; node.channel below keeps "ForwardedEvents", the name by
      // which the log is opened.
      std::u16string label = found->name == u"ForwardedEvents" ? u"Forwarded Events" : found->name;
      if (denied) label += kDeniedSuffix;
      Node& node = addNode(eventRoot_, kEventLog, Group::None, label, {}, after);
      node.channel = found->name;
      node.denied = denied;
      // A channel whose configuration was not read is not shown as disabled, since its enabled
      // flag says nothing then.
      node.disabled = found->configRead && !found->enabled;
      node.item->setToolTip(0, ui::toQString(channelTooltip(&*found, found->name, denied)));
      after = node.item;
    }
    // Its segments stay empty, so fillEventGroup takes it as the top of the group tree.
    Node& group = addNode(eventRoot_, kEventGroup, Group::None, u"Other Logs", {}, after);
    group.item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  }
  tree_->setUpdatesEnabled(true);
  eventRoot_->setExpanded(true);
}

// Fills one level of the tree from channels_. A channel whose groups go deeper than this node adds
// a subgroup, and one whose groups end here adds a log.
void CExplorerPanel::fillEventGroup(Node& node) {
  node.listed = true;
  deleteChildren(node.item);
  std::map<std::u16string, std::u16string> subgroups;  // lower-cased name → first writing
  std::vector<std::pair<std::u16string, const EventChannelInfo*>> logs;
  for (const EventChannelInfo& channel : channels_) {
    if (isClassicChannelName(channel.name)) continue;
    if (!showAnalytic_ && !isChannelShownByDefault(channel)) continue;
    ChannelPlace place = splitChannelName(channel.name);
    if (!segmentsStart(place.groups, node.segments)) continue;
    if (place.groups.size() > node.segments.size()) {
      // With segments {A} and groups {A, B, C}, next is B; C appears when the node for {A, B} is
      // filled in turn.
      const std::u16string& next = place.groups[node.segments.size()];
      // emplace keeps the first entry, so names that differ in case share one subgroup under the
      // spelling met first.
      subgroups.emplace(toLowerCopy(next), next);
    } else {
      // The pointer refers into channels_, which must not change before the second loop below has
      // used it.
      logs.emplace_back(std::move(place.logName), &channel);
    }
  }
  std::stable_sort(logs.begin(), logs.end(),
                   [](const auto& a, const auto& b) { return lessOrdinalIgnoreCase(a.first, b.first); });
  QTreeWidgetItem* after = nullptr;
  // Segments and item are taken out of node first, so the loops do not go through the reference
  // while addNode adds nodes.
  const std::vector<std::u16string> segments = node.segments;
  QTreeWidgetItem* parent = node.item;
  for (const auto& [key, name] : subgroups) {
    Node& group = addNode(parent, kEventGroup, Group::None, name, {}, after);
    group.segments = segments;
    group.segments.push_back(name);
    group.item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    after = group.item;
  }
  // after still holds the last subgroup, so the logs come below the subgroups.
  for (const auto& [logName, info] : logs) {
    const bool denied = deniedChannels_.contains(toLowerCopy(info->name));
    Node& log = addNode(parent, kEventLog, Group::None,
                        denied ? logName + std::u16string(kDeniedSuffix) : logName, {}, after);
    log.channel = info->name;
    log.denied = denied;
    log.disabled = info->configRead && !info->enabled;
    log.item->setToolTip(0, ui::toQString(channelTooltip(info, info->name, denied)));
    after = log.item;
  }
  if (subgroups.empty() && logs.empty()) addMessage(parent, u"No logs here");
}

void CExplorerPanel::openEventNode(const Node& node, bool liveOnly) {
  if (node.kind != kEventLog || node.channel.empty() || !callbacks.openEventLog) return;
  EventLogSource source;
  source.kind = EventLogSourceKind::Channel;
  source.channel = node.channel;
  callbacks.openEventLog(source, liveOnly);
}

void CExplorerPanel::markChannelDenied(const std::u16string& channel) {
  // A channel already in the set needs no second pass: its nodes were marked then, and nodes built
  // later read the set in the fill functions.
  if (!deniedChannels_.insert(toLowerCopy(channel)).second) return;
  for (auto& [id, node] : nodes_) {
    // The node.denied test keeps the suffix from being added twice to one label.
    if (node.kind != kEventLog || node.denied || !equalsIgnoreCase(node.channel, channel)) continue;
    node.denied = true;
    node.item->setText(0, node.item->text(0) + ui::toQString(kDeniedSuffix));
  }
}

void CExplorerPanel::buildEventMenu(QMenu& menu, const Node& node) {
  // Group nodes get just the last two commands, which concern the tree as a whole.
  if (node.kind == kEventLog) {
    menu.setDefaultAction(ui::addMenuCommand(menu, kMenuEventOpen, u"&Open (Recent + LIVE)\tEnter"));
    ui::addMenuCommand(menu, kMenuEventSplit, u"Open in New &Split")
        ->setEnabled(static_cast<bool>(callbacks.openEventLogInNewSplit));
    ui::addMenuCommand(menu, kMenuEventLive, u"&LIVE Only (no history)");
    ui::addMenuCommand(menu, kMenuEventFilter, u"Open with &Filter...")
        ->setEnabled(static_cast<bool>(callbacks.openEventLogWithFilter));
    menu.addSeparator();
    ui::addMenuCommand(menu, kMenuEventProperties, u"P&roperties")
        ->setEnabled(static_cast<bool>(callbacks.showEventLogProperties));
    menu.addSeparator();
  }
  QAction* analytic = ui::addMenuCommand(menu, kMenuEventShowAnalytic, u"Show &Analytic and Debug Logs");
  analytic->setCheckable(true);
  analytic->setChecked(showAnalytic_);
  ui::addMenuCommand(menu, kMenuEventRefresh, u"&Refresh");
}

}  // namespace qv::app
