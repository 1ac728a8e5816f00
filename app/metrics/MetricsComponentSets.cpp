// Metric Sets in the window: the store, and saving, saving to and reverting the Metric Set
// of the active Metrics View.

#include <QCursor>
#include <QMenu>

#include "app/framehost/peers/ITaskExecutors.h"
#include "app/metrics/IMetricsHost.h"
#include "app/metrics/MetricsComponent.h"
#include "app/metricsets/NameDescriptionPrompt.h"
#include "app/metricspicker/MetricSetBinding.h"
#include "core/base/Format.h"
#include "metrics/document/MetricsDocument.h"
#include "metrics/sets/MetricSetStore.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/Theme.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Takes identity from the set but metrics and styles from the document. The result becomes the
// document's origin, the state revertViewToMetricSet falls back to.
SavedSetState savedStateOf(const MetricSet& set, const MetricsDocument& document) {
  SavedSetState state;
  state.setId = set.id;
  state.builtIn = set.builtin;
  state.metrics = document.metrics();
  state.styles = document.styles();
  return state;
}

}  // namespace

// Creates the store on first use and hands out the same one afterwards, so the choice made for
// safe mode, where metric-sets.json is not passed, holds for the life of this component.
MetricSetStore& MetricsComponent::metricSets() {
  if (!metricSets_)
    metricSets_ = std::make_shared<MetricSetStore>(
        host_.safeMode() ? std::u16string() : host_.dataFolder() + u"/metric-sets.json");
  return *metricSets_;
}

void MetricsComponent::showMetricSetMenu() {
  if (!host_.workspace()) return;
  MetricSetStore& store = metricSets();
  // Loaded anew each time the menu opens, so that the list reflects what is saved now.
  store.load();
  const std::vector<MetricSet> sets = store.allSets();
  QMenu menu(&host_.window());
  bool userSets = false;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const MetricSet& set = sets[i];
    // One separator goes before the first user set. This divides the menu properly as long as
    // allSets lists the built-in sets first.
    if (!set.builtin && !userSets) {
      menu.addSeparator();
      userSets = true;
    }
    // An ampersand in a set's name would otherwise be taken by the menu as a shortcut mark.
    const std::u16string name = ui::escapeMenuText(set.name);
    // A set with a binding gets "..." because bindMetricSet still has to settle it. For the others
    // the tab moves the count into the menu's right column, as in "1 metric" or "4 metrics".
    const std::u16string text = set.binding != 0 ? name + u"..."
                                                 : format(u"{}\t{} metric{}", name, set.metrics.size(),
                                                          set.metrics.size() == 1 ? u"" : u"s");
    // Numbered from 1, because a cancelled menu gives index 0 below; the first set is 1 and is
    // read back as sets[0].
    menu.addAction(ui::toQString(text))->setData(static_cast<int>(i + 1));
  }
  if (!userSets || !store.problem().empty()) {
    menu.addSeparator();
    QAction* hint = menu.addAction(ui::toQString(
        store.problem().empty()
            ? std::u16string(
                  u"Your own sets: View > Metrics... > Save As, or a Metrics View > Save as Metric Set")
            : store.problem()));
    hint->setEnabled(false);
  }
  QPoint at = QCursor::pos();
  // With the pointer outside the window, as after opening by keyboard, the menu appears at a
  // fixed, scaled offset inside the window.
  if (!host_.window().frameGeometry().contains(at))
    at = host_.window().mapToGlobal(QPoint(ui::currentTheme().scale(40), ui::currentTheme().scale(80)));
  const QAction* chosen = menu.exec(at);
  const int index = chosen != nullptr ? chosen->data().toInt() : 0;
  if (index < 1 || static_cast<std::size_t>(index) > sets.size()) return;
  const MetricSet& set = sets[static_cast<std::size_t>(index - 1)];
  if (const std::optional<MetricPick> pick = bindMetricSet(
          &host_.window(), set, host_.workspace()->metricProvider(), executors_.normalExecutor()))
    openMetricPick(*pick);
}

// Asks again after a failed save, with the name and description just entered still filled in,
// until the save succeeds or the prompt is cancelled. On success the document is tied to the new
// set and takes its name.
void MetricsComponent::saveViewAsMetricSet(MetricsDocument& document) {
  // The panel's generic title is not offered as a name for a set.
  NameAndDescription entered{document.title() == u"METRICS panel" ? std::u16string() : document.title(), {}};
  for (;;) {
    const std::optional<NameAndDescription> answer =
        promptNameAndDescription(&host_.window(), u"Save as Metric Set", entered);
    if (!answer) return;
    entered = *answer;
    auto added = metricSets().add(entered.name, entered.description, document.metrics(), document.styles());
    if (added) {
      document.setOrigin(savedStateOf(*added, document));
      document.rename(added->name);
      refreshMetricsDisplays();
      setStatus(
          u"Saved the Metric Set \"" + added->name +
          u"\" with its colors - open it again from View > Metrics... or Tools > Metrics > Open Metric Set.");
      return;
    }
    setStatus(added.problem().empty() ? std::u16string(u"The set could not be saved.") : added.problem(),
              true);
  }
}

void MetricsComponent::saveViewToMetricSet(MetricsDocument& document) {
  // A view without a set is turned away here too, as there is nothing to save to.
  if (!document.origin().hasSet() || document.origin().builtIn) {
    setStatus(u"A built-in set is never changed - use Save as Metric Set to keep this view as your own set.",
              true);
    return;
  }
  MetricSetStore& store = metricSets();
  store.load();
  // Changes are made to the copy just loaded, so whatever this method does not set, such as the
  // name, is kept as it is stored now.
  std::optional<MetricSet> stored = store.find(document.origin().setId);
  if (!stored) {
    setStatus(u"The set is no longer saved (deleted in another window?) - use Save as Metric Set.", true);
    return;
  }
  stored->metrics = document.metrics();
  stored->styles = document.styles();
  if (auto replaced = store.replace(*stored); !replaced) {
    setStatus(
        replaced.problem().empty() ? std::u16string(u"The set could not be saved.") : replaced.problem(),
        true);
    return;
  }
  // The origin moves on just after the store accepted the set; a failed save leaves the earlier
  // state to revert to.
  document.setOrigin(savedStateOf(*stored, document));
  refreshMetricsDisplays();
  setStatus(u"Saved \"" + stored->name + u"\": its counters, colors and lanes.");
}

void MetricsComponent::revertViewToMetricSet(MetricsDocument& document) {
  if (!document.origin().hasSet()) return;
  SavedSetState saved = document.origin();
  // A user set may have been saved again since this view took its copy, so the stored one is
  // preferred. If it is no longer there, the copy in the document's origin is used.
  if (!saved.builtIn) {
    MetricSetStore& store = metricSets();
    store.load();
    if (const std::optional<MetricSet> stored = store.find(saved.setId)) {
      saved.metrics = stored->metrics;
      saved.styles = stored->styles;
    }
  }
  // A selection is a position in the metric list. Position 5 would point past the end of a set of
  // three, so each view of the document loses its selection before the list changes.
  for (const std::uint32_t viewId : host_.workspace()->viewsOfDocument(document.id()))
    if (ViewState* view = host_.workspace()->findView(viewId)) view->metrics.selected.reset();
  // When the metrics are refused, styles and origin stay as they were.
  if (!setDocumentMetrics(document, saved.metrics)) {
    setStatus(u"Too many metrics are collected - close a Metrics View first.", true);
    return;
  }
  // Styles are copied out of saved before the next line moves it away; the two must not be
  // swapped.
  document.setStyles(saved.styles);
  document.setOrigin(std::move(saved));
  refreshMetricsDisplays();
  setStatus(u"Back to the set as saved.");
}

}  // namespace qv::app
