#include "app/views/eventlog/EventLogMenu.h"

#include "app/commands/CommandIds.h"
#include "app/commands/ShortcutTable.h"
#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/text/numbers/NumberText.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

struct EventMenuBuilder {
  QMenu& menu;
  const EventMenuFacts& facts;

  QAction* add(QMenu& into, std::uint32_t id, std::u16string_view text, bool enabled) const {
    QAction* action = into.addAction(ui::toQString(menuTextWithShortcut(text, id)));
    action->setData(id);
    action->setEnabled(enabled && facts.available && facts.available(id));
    return action;
  }
  QAction* add(std::uint32_t id, std::u16string_view text, bool enabled) const {
    return add(menu, id, text, enabled);
  }
  void addHistory(QMenu& history) const {
    const EventHistory& current = facts.history;
    const auto kind = static_cast<EventHistoryKind>(current.kind);
    const auto check = [](QAction* action, bool on) {
      action->setCheckable(true);
      action->setChecked(on);
    };
    if (facts.liveChannel)
      check(add(history, cmd::kEventHistoryLiveOnly, u"LIVE &only (no history)", true),
            kind == EventHistoryKind::Live);
    const std::pair<std::uint32_t, const char16_t*> lasts[] = {
        {100, u"Last &100 events"}, {1'000, u"Last 1,&000 events"}, {10'000, u"Last 10,000 &events"}};
    std::uint32_t id = cmd::kEventHistoryLast100;
    for (const auto& [count, text] : lasts)
      check(add(history, id++, text, true), kind == EventHistoryKind::Last && current.count == count);
    check(add(history, cmd::kEventHistoryAll, u"&Available history (as far as the tab keeps)", true),
          kind == EventHistoryKind::All);
  }
};

}  // namespace

void buildEventLogMenu(QMenu& menu, const EventMenuFacts& facts) {
  const EventMenuBuilder b{menu, facts};
  const std::uint64_t n = facts.selectedRows;
  b.add(cmd::kCopy, n < 2 ? std::u16string(u"&Copy Event") : format(u"&Copy {} Events", formatThousands(n)),
        n > 0);
  b.add(cmd::kCopyEventMessage, u"Copy &Message", facts.detailsReady || facts.detailsReading);
  b.add(cmd::kCopyEventFields, u"Copy &Fields", facts.detailsReady || facts.detailsReading);
  b.add(cmd::kCopyEventXml, u"Copy &XML", facts.detailsReady || facts.detailsReading);
  b.add(cmd::kCopyEventId, u"Copy Event I&D", facts.eventSelected);
  b.add(cmd::kCopyEventProvider, u"Copy Pro&vider", facts.eventSelected);
  b.add(cmd::kExportEvents, u"&Export Events...", facts.rowsHeld);
  menu.addSeparator();
  b.add(cmd::kEditEventFilter, u"Fil&ter...", true);
  if (facts.eventSelected) {
    b.add(cmd::kShowOnlyProvider, u"Show Only Provider \"" + facts.provider + u"\"", true);
    b.add(cmd::kShowOnlyEventId, format(u"Show Only Event ID {}", facts.eventId), true);
    b.add(cmd::kShowOnlyLevel, u"Show Only Level " + eventLevelText(facts.level), true);
  } else {
    b.add(cmd::kShowOnlyProvider, u"Show Only This Provider", false);
    b.add(cmd::kShowOnlyEventId, u"Show Only This Event ID", false);
    b.add(cmd::kShowOnlyLevel, u"Show Only This Level", false);
  }
  b.add(cmd::kClearEventFilter, u"Cle&ar Filter", facts.hasFilter);
  menu.addSeparator();
  if (facts.paused) {
    b.add(cmd::kGoLive, u"Go &Live", true);
  } else {
    b.add(cmd::kPause, u"&Pause", true);
  }
  if (facts.liveChannel)
    b.add(cmd::kToggleEventMonitoring, facts.monitoring ? u"&Stop Monitoring" : u"&Start Monitoring", true);
  QMenu* history = menu.addMenu(QStringLiteral("&History"));
  b.addHistory(*history);
  b.add(cmd::kRefreshEvents, u"&Refresh", true);
  menu.addSeparator();
  b.add(cmd::kInspectRecord, u"&Inspect Event (RECORD)", facts.eventSelected);
  b.add(cmd::kShowMetricsAroundTime, u"Show Metrics Aro&und This Event", facts.eventSelected);
  b.add(cmd::kEventProperties, u"Pr&operties", true);
}

}  // namespace qv::app
