/*
 * Fills the given QMenu in one pass from a snapshot of facts and keeps no state of its own.
 * buildMetricsViewMenu decides the order of the items and leaves the zoom and colour submenus to
 * two helpers; every item of this menu except the ready-made colour entries is made by addItem.
 * What an item says, whether it is enabled and whether it is ticked are fixed when the menu is
 * built, so a change in the view needs a new menu.
 */
#include "app/metrics/MetricsViewMenu.h"

#include "app/commands/CommandIds.h"
#include "app/commands/ShortcutTable.h"
#include "app/metricspicker/SeriesColorItems.h"
#include "app/views/metrics/MetricsTimeWindow.h"
#include "core/base/Format.h"
#include "metrics/document/MetricsDocument.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"

namespace qv::app {
namespace {

// `checked` has three states: none makes a plain item, false a checkable item without a tick, true
// a ticked one. Passing false for a plain command would make it look like an option that is
// switched off.
QAction* addItem(QMenu& into, std::uint32_t id, std::u16string_view text, bool enabled,
                 std::optional<bool> checked = std::nullopt) {
  QAction* action = into.addAction(ui::toQString(menuTextWithShortcut(text, id)));
  action->setData(id);
  action->setEnabled(enabled);
  if (checked) {
    action->setCheckable(true);
    action->setChecked(*checked);
  }
  return action;
}

void addZoomMenu(QMenu& menu, const MetricsViewMenuFacts& facts) {
  QMenu* zoom = menu.addMenu(QStringLiteral("&Zoom"));
  // These texts run parallel to kMetricWindowLengths and must keep its order and count, because
  // the loop takes its bound from that table and indexes both. The ids count up from
  // kMetricsSpanFirst, so position 2 here is kMetricsSpanFirst + 2.
  const char16_t* const lengths[] = {u"Last &30 seconds", u"Last &1 minute",   u"Last &5 minutes",
                                     u"Last 15 &minutes", u"Last 3&0 minutes", u"Last &60 minutes"};
  // A window length that is not in the table, such as one reached by zooming, leaves all of these
  // items without a tick.
  for (std::size_t i = 0; i < kMetricWindowLengths.size(); ++i)
    addItem(*zoom, cmd::kMetricsSpanFirst + static_cast<std::uint32_t>(i), lengths[i], true,
            facts.span == kMetricWindowLengths[i]);
  zoom->addSeparator();
  // What follows the tab is only display text; no key is bound here.
  addItem(*zoom, cmd::kMetricsZoomIn, u"Zoom &In\t+ / Ctrl+Wheel", true);
  addItem(*zoom, cmd::kMetricsZoomOut, u"Zoom &Out\t-", true);
}

void addColorMenu(QMenu& menu, const MetricsViewMenuFacts& facts) {
  const bool selected = facts.selectedLabel.has_value();
  // The label is user-visible data, so it is escaped: a bare "&" in it would be read by Qt as a
  // mnemonic mark.
  QMenu* colors =
      menu.addMenu(ui::toQString(selected ? u"Ser&ies Color: " + ui::escapeMenuText(*facts.selectedLabel)
                                          : std::u16string(u"Ser&ies Color (select a series first)")));
  colors->setEnabled(selected);
  appendSeriesColorItems(*colors, facts.selectedColor, cmd::kSeriesColorAuto, cmd::kSeriesPaletteFirst,
                         cmd::kSeriesColorCustom);
  // Without a selected series the items have nothing to colour.
  for (QAction* item : colors->actions()) item->setEnabled(selected);
  // Without a series no colour is the current one, so no tick may stay.
  if (!selected)
    for (QAction* item : colors->actions()) item->setChecked(false);
  colors->addSeparator();
  addItem(*colors, cmd::kResetAllSeriesToAuto, u"&Reset All Series to Auto", facts.anyStyle);
}

}  // namespace

void buildMetricsViewMenu(QMenu& menu, const MetricsViewMenuFacts& facts) {
  if (facts.live) {
    addItem(menu, cmd::kPause, u"&Pause", true);
  } else {
    addItem(menu, cmd::kGoLive, u"Go &Live", true);
  }
  addZoomMenu(menu, facts);
  menu.addSeparator();
  // With neither a range nor a cursor the text is the cursor one and the item is disabled.
  addItem(menu, cmd::kMetricsSearchRange,
          facts.hasRange ? u"&Search Logs and Events in This Range..."
                         : u"&Search Logs and Events Around the Cursor...",
          facts.hasRange || facts.hasCursor);
  // Stays enabled without a range or a cursor, as the values can then be taken at the present.
  addItem(menu, cmd::kMetricsCopyValues,
          facts.hasRange ? u"&Copy the Range's Statistics\tCtrl+C" : u"&Copy the Values\tCtrl+C", true);
  addItem(menu, cmd::kMetricsClearCursorAndRange, u"Clear the C&ursor and Range\tEsc",
          facts.hasRange || facts.hasCursor);
  menu.addSeparator();
  addItem(menu, cmd::kMetricsLanePerUnit, u"&One Lane per Unit (series of one unit together)", true,
          facts.overlay);
  addItem(menu, cmd::kMetricsFitPercentLanes, u"&Fit Percent Lanes to Their Data", true, facts.fit);
  addColorMenu(menu, facts);
  addItem(menu, cmd::kSeriesName, u"Series &Name...", facts.selectedLabel.has_value());
  QMenu* names = menu.addMenu(QStringLiteral("Counter Names"));
  const char16_t* const nameTexts[] = {u"&System Language", u"&English", u"System Language + E&nglish"};
  // The mode number is at once the index of the text, the offset of the command id and the value
  // compared with nameDisplay, so the three orders must agree.
  for (std::uint8_t mode = 0; mode < 3; ++mode)
    addItem(*names, cmd::kCounterNamesSystem + mode, nameTexts[mode], true, facts.nameDisplay == mode);
  addItem(menu, cmd::kMetricsHideSelectedSeries, u"&Hide the Selected Series",
          facts.selectedLabel.has_value());
  addItem(menu, cmd::kMetricsShowAllSeries, u"Show &All Series", facts.anyHidden);
  // Needs two series, so the last one of a view cannot be removed from here.
  addItem(menu, cmd::kMetricsRemoveSelectedSeries, u"&Remove the Selected Series",
          facts.selectedLabel.has_value() && facts.metricCount >= 2);
  addItem(menu, cmd::kAddCounters, u"A&dd Counters...", true);
  QMenu* every = menu.addMenu(QStringLiteral("Collect &Every"));
  // Milliseconds are shown as whole seconds: 1000 gives "Every 1 s". Fractions would be cut off by
  // the integer division.
  for (std::size_t i = 0; i < kMetricIntervalsMs.size(); ++i)
    addItem(*every, cmd::kMetricsIntervalFirst + static_cast<std::uint32_t>(i),
            format(u"Every {} s", kMetricIntervalsMs[i] / 1000), true,
            facts.intervalMs == kMetricIntervalsMs[i]);
  // A built-in set gets no Save item at all. For the user's own set the item is there but enabled
  // only if something differs and the set is still stored.
  if (facts.fromSet && !facts.fromBuiltinSet)
    addItem(menu, cmd::kSaveToMetricSet, u"Save &to \"" + ui::escapeMenuText(facts.setName) + u"\"",
            facts.differsFromSet && facts.setStored);
  addItem(menu, cmd::kSaveMetricSet, u"Save as &Metric Set...", true);
  // Unlike Save, this is offered for a built-in set too and does not ask whether the set is still
  // stored.
  if (facts.fromSet) addItem(menu, cmd::kRevertMetricSet, u"Revert to Sa&ved Set", facts.differsFromSet);
}

}  // namespace qv::app
