#include "app/views/eventlog/EventLogMenu.h"

#include "app/commands/ShortcutTable.h"
#include "core/base/Format.h"
#include "core/text/DisplayText.h"
#include "core/text/NumberText.h"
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
      check(add(history, 40164, u"LIVE &only (no history)", true), kind == EventHistoryKind::Live);
    const std::pair<std::uint32_t, const char16_t*> lasts[] = {
        {100, u"Last &100 events"}, {1'000, u"Last 1,&000 events"}, {10'000, u"Last 1&0,000 events"}};
    std::uint32_t id = 40165;
    for (const auto& [count, text] : lasts)
      check(add(history, id++, text, true), kind == EventHistoryKind::Last && current.count == count);
    check(add(history, 40168, u"&Available history (as far as the tab keeps)", true),
          kind == EventHistoryKind::All);
  }
};

}  // namespace

void buildEventLogMenu(QMenu& menu, const EventMenuFacts& facts) {
  const EventMenuBuilder b{menu, facts};
  const std::uint64_t n = facts.selectedRows;
  b.add(40020, n < 2 ? std::u16string(u"&Copy Event") : format(u"&Copy {} Events", formatThousands(n)),
        n > 0);
  b.add(40150, u"Copy &Message", facts.detailsReady || facts.detailsReading);
  b.add(40152, u"Copy &Fields", facts.detailsReady || facts.detailsReading);
  b.add(40153, u"Copy &XML", facts.detailsReady || facts.detailsReading);
  b.add(40154, u"Copy Event &ID", facts.eventSelected);
  b.add(40155, u"Copy &Provider", facts.eventSelected);
  b.add(40169, u"&Export Events...", facts.rowsHeld);
  menu.addSeparator();
  b.add(40157, u"Fil&ter...", true);
  if (facts.eventSelected) {
    b.add(40158, u"Show Only Provider \"" + facts.provider + u"\"", true);
    b.add(40159, format(u"Show Only Event ID {}", facts.eventId), true);
    b.add(40160, u"Show Only Level " + eventLevelText(facts.level), true);
  } else {
    b.add(40158, u"Show Only This Provider", false);
    b.add(40159, u"Show Only This Event ID", false);
    b.add(40160, u"Show Only This Level", false);
  }
  b.add(40161, u"&Clear Filter", facts.hasFilter);
  menu.addSeparator();
  if (facts.paused) {
    b.add(40040, u"Go &Live", true);
  } else {
    b.add(40041, u"&Pause", true);
  }
  if (facts.liveChannel) b.add(40156, facts.monitoring ? u"&Stop Monitoring" : u"&Start Monitoring", true);
  QMenu* history = menu.addMenu(QStringLiteral("&History"));
  b.addHistory(*history);
  b.add(40162, u"&Refresh", true);
  menu.addSeparator();
  b.add(40062, u"&Inspect Event (RECORD)", facts.eventSelected);
  b.add(40652, u"Show &Metrics Around This Event", facts.eventSelected);
  b.add(40163, u"P&roperties", true);
}

}  // namespace qv::app
