/*
 * Turns the facts about a view into menu items in a single pass, with the command ids written as
 * numbers. buildMetricsViewMenu sets the order and calls addZoomMenu and addColorMenu for the
 * larger submenus, while addItem gives an item its text, id and state. Nothing is run or
 * remembered here; the id stored in the action is the only link to the command.
 */
#include "app/metricsframe/MetricsViewMenu.h"

#include "app/commands/ShortcutTable.h"
#include "app/metricspicker/SeriesColorItems.h"
#include "app/views/metrics/MetricsTimeWindow.h"
#include "core/base/Format.h"
#include "metrics/document/MetricsDocument.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"

namespace qv::app {
namespace {

// Leaving out `checked` gives an ordinary item. Passing a value, even false, makes it checkable,
// which is how the options differ from the commands.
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
  const char16_t* const lengths[] = {u"Last &30 seconds", u"Last &1 minute",   u"Last &5 minutes",
                                     u"Last 1&5 minutes", u"Last 3&0 minutes", u"Last &60 minutes"};
  // The ids are 40656 plus the position, 40656 to 40661 for six lengths. 40662 already belongs to
  // One Lane per Unit, so a seventh length would clash with it, and `lengths` would need a seventh
  // text.
  for (std::size_t i = 0; i < kMetricWindowLengths.size(); ++i)
    addItem(*zoom, 40656 + static_cast<std::uint32_t>(i), lengths[i], true,
            facts.span == kMetricWindowLengths[i]);
  zoom->addSeparator();
  addItem(*zoom, 40654, u"Zoom &In\t+ / Ctrl+Wheel", true);
  addItem(*zoom, 40655, u"Zoom &Out\t-", true);
}

void addColorMenu(QMenu& menu, const MetricsViewMenuFacts& facts) {
  const bool selected = facts.selectedLabel.has_value();
  // Escaping keeps an "&" in the series' label visible instead of turning it into a mnemonic.
  QMenu* colors =
      menu.addMenu(ui::toQString(selected ? u"Ser&ies Color: " + ui::escapeMenuText(*facts.selectedLabel)
                                          : std::u16string(u"Ser&ies Color (select a series first)")));
  colors->setEnabled(selected);
  appendSeriesColorItems(*colors, facts.selectedColor, 40684, 40732, 40685);
  // Without a selected series the items have nothing to colour.
  for (QAction* item : colors->actions()) item->setEnabled(selected);
  // Ticks mark the colour of the selected series; with none selected they would say something
  // untrue.
  if (!selected)
    for (QAction* item : colors->actions()) item->setChecked(false);
  colors->addSeparator();
  addItem(*colors, 40686, u"&Reset All Series to Auto", facts.anyStyle);
}

}  // namespace

void buildMetricsViewMenu(QMenu& menu, const MetricsViewMenuFacts& facts) {
  // Only one of the two is offered: Pause while the view is live, Go Live otherwise.
  if (facts.live) {
    addItem(menu, 40041, u"&Pause", true);
  } else {
    addItem(menu, 40040, u"Go &Live", true);
  }
  addZoomMenu(menu, facts);
  menu.addSeparator();
  // Needs a place in time. If there is neither range nor cursor, the cursor text is shown
  // disabled.
  addItem(menu, 40653,
          facts.hasRange ? u"&Search Logs and Events in This Range..."
                         : u"&Search Logs and Events Around the Cursor...",
          facts.hasRange || facts.hasCursor);
  // Only the wording depends on the range; the command id is the same for both.
  addItem(menu, 40668, facts.hasRange ? u"&Copy the Range's Statistics\tCtrl+C" : u"&Copy the Values\tCtrl+C",
          true);
  addItem(menu, 40664, u"Clear the C&ursor and Range\tEsc", facts.hasRange || facts.hasCursor);
  menu.addSeparator();
  addItem(menu, 40662, u"&One Lane per Unit (series of one unit together)", true, facts.overlay);
  addItem(menu, 40663, u"&Fit Percent Lanes to Their Data", true, facts.fit);
  addColorMenu(menu, facts);
  addItem(menu, 40742, u"Series &Name...", facts.selectedLabel.has_value());
  QMenu* names = menu.addMenu(QStringLiteral("Counter Names"));
  const char16_t* const nameTexts[] = {u"&System Language", u"&English", u"System Language + E&nglish"};
  // Modes 0, 1 and 2 give the ids 40687, 40688 and 40689. A nameDisplay outside these leaves all
  // three without a tick.
  for (std::uint8_t mode = 0; mode < 3; ++mode)
    addItem(*names, 40687u + mode, nameTexts[mode], true, facts.nameDisplay == mode);
  addItem(menu, 40665, u"&Hide the Selected Series", facts.selectedLabel.has_value());
  addItem(menu, 40666, u"Show &All Series", facts.anyHidden);
  // With a metricCount of 1 the item is disabled even if that series is selected.
  addItem(menu, 40667, u"&Remove the Selected Series",
          facts.selectedLabel.has_value() && facts.metricCount >= 2);
  addItem(menu, 40649, u"A&dd Counters...", true);
  QMenu* every = menu.addMenu(QStringLiteral("Collect &Every"));
  // The ids start at 40670 and 40675 is Save as Metric Set, so there is room for five intervals.
  // An interval that is not in the table ticks nothing.
  for (std::size_t i = 0; i < kMetricIntervalsMs.size(); ++i)
    addItem(*every, 40670 + static_cast<std::uint32_t>(i),
            format(u"Every {} s", kMetricIntervalsMs[i] / 1000), true,
            facts.intervalMs == kMetricIntervalsMs[i]);
  // Left out for a view without a set and for a built-in set; otherwise it is enabled only while
  // the stored set exists and the view differs from it.
  if (facts.fromSet && !facts.fromBuiltinSet)
    addItem(menu, 40682, u"Save &to \"" + ui::escapeMenuText(facts.setName) + u"\"",
            facts.differsFromSet && facts.setStored);
  addItem(menu, 40675, u"Save as &Metric Set...", true);
  if (facts.fromSet) addItem(menu, 40683, u"Revert to Sa&ved Set", facts.differsFromSet);
}

}  // namespace qv::app
