// The picker's Metric Set list and what works on the loaded set: Load, Save, Save As, the Manage
// menu, and the menu of the Selected rows (series colour and name, Choose Process).

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeWidget>

#include <span>

#include "app/dialogs/TextPromptDlg.h"
#include "app/metricsets/NameDescriptionPrompt.h"
#include "app/metricspicker/CMetricPickerDlg.h"
#include "app/metricspicker/CustomColor.h"
#include "app/metricspicker/MetricSetBinding.h"
#include "app/metricspicker/SeriesColorItems.h"
#include "core/base/Format.h"
#include "metrics/definition/ProcessNames.h"
#include "metrics/styles/SeriesColors.h"
#include "os/integration/ShellOpen.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/menus/PopupMenu.h"

namespace qv::app {
namespace {

void showRefusal(QWidget* owner, std::u16string_view title, std::u16string_view heading,
                 std::u16string_view text) {
  ui::showOkMessage(owner, title, heading, text, 2);
}

}  // namespace

// Rebuilds the combo box and setIds_ side by side: entry i of one belongs to entry i of the other,
// and an empty id marks a heading. The set with selectId becomes current; an empty or unknown id
// falls back to the first set.
void CMetricPickerDlg::fillSetList(const std::u16string& selectId) {
  const std::vector<MetricSet> sets = selection_.sets();
  // Clearing and filling would otherwise run onSetChanged() while setIds_ does not yet match the
  // box. As the signal is held back, setPosition_ and the description are brought up to date by
  // hand at the end.
  const QSignalBlocker blocker(sets_);
  sets_->clear();
  setIds_.clear();
  auto* model = qobject_cast<QStandardItemModel*>(sets_->model());
  const auto addSeparator = [&](const QString& text) {
    sets_->addItem(text);
    setIds_.emplace_back();
    // A heading between the sets: never chosen, and the arrow keys pass over it.
    if (model != nullptr) model->item(sets_->count() - 1)->setFlags(Qt::NoItemFlags);
  };
  addSeparator(QStringLiteral("\u2500\u2500  Built-in  \u2500\u2500"));
  bool mine = false;
  // Index 0 is the Built-in heading, so 1 is the first set. With three built-in sets and two own
  // ones, the sets take 1 to 3 and 5 to 6, and the second heading takes 4.
  int chosen = 1;
  for (const MetricSet& set : sets) {
    // The second heading goes in once, before the first set that is not built in. The grouping
    // therefore depends on sets() listing the built-in sets first.
    if (!set.builtin && !mine) {
      addSeparator(QStringLiteral("\u2500\u2500  My Metric Sets  \u2500\u2500"));
      mine = true;
    }
    sets_->addItem(ui::toQString(set.binding != 0 ? set.name + u"\u2026" : set.name));
    setIds_.push_back(set.id);
    if (!selectId.empty() && set.id == selectId) chosen = sets_->count() - 1;
  }
  // With no sets at all only the first heading is there, and the index comes down from 1 to 0;
  // chosenSet() then gives nothing.
  if (chosen >= sets_->count()) chosen = sets_->count() - 1;
  sets_->setCurrentIndex(chosen);
  setPosition_ = chosen;
  showSetDescription();
}

// Keeps the current entry on a set even when a move lands on a heading. setPosition_ holds the
// last accepted index and tells the direction of the move.
void CMetricPickerDlg::onSetChanged(int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < setIds_.size() &&
      setIds_[static_cast<std::size_t>(index)].empty()) {
    // A heading: one further in the direction of the move, or back where it was.
    const int next = index < setPosition_ ? index - 1 : index + 1;
    // With headings at 0 and 4, going from 3 down to 4 leads on to 5, and from 5 up to 4 leads on
    // to 3. Going from 1 up to 0 gives -1, which fails the range check, so the box returns to 1.
    const int target = next >= 1 && next < sets_->count() && !setIds_[static_cast<std::size_t>(next)].empty()
                           ? next
                           : setPosition_;
    // Without the blocker, setting the index here would call this handler again from within
    // itself.
    const QSignalBlocker blocker(sets_);
    sets_->setCurrentIndex(target);
    index = target;
  }
  setPosition_ = index;
  showSetDescription();
}

// Looks the set up by its id on each call, so the result is a copy of what the store holds now. It
// is empty for a heading or when no entry is current. ownStore_ is used when the context brings no
// store, and must exist then.
std::optional<MetricSet> CMetricPickerDlg::chosenSet() {
  const int index = sets_->currentIndex();
  if (index < 0 || static_cast<std::size_t>(index) >= setIds_.size() ||
      setIds_[static_cast<std::size_t>(index)].empty())
    return std::nullopt;
  return (context_.store != nullptr ? *context_.store : *ownStore_)
      .find(setIds_[static_cast<std::size_t>(index)]);
}

void CMetricPickerDlg::showSetDescription() {
  const std::optional<MetricSet> set = chosenSet();
  if (set) {
    std::u16string text = set->description.empty() ? set->name : set->description;
    // The count is shown only for a set that needs no binding.
    if (set->binding == 0) text += format(u"  ({} counters)", set->metrics.size());
    hint_->setText(ui::toQString(text));
  }
  // Runs even when no set was found, because Load and OK depend on whether one is chosen.
  updateButtons();
}

// Returns false both when the user gives no binding and when the load fails; only a failure writes
// to the status line. The Selected list is rebuilt only after a successful load.
bool CMetricPickerDlg::loadSet(const MetricSet& set) {
  const std::optional<MetricSetBinding> binding =
      chooseMetricSetBinding(this, set, context_.provider, context_.executor);
  if (!binding) return false;
  if (auto loaded = selection_.load(set.id, *binding); !loaded) {
    status_->setText(ui::toQString(loaded.problem()));
    return false;
  }
  refreshSelected();
  return true;
}

void CMetricPickerDlg::loadChosenSet() {
  const std::optional<MetricSet> set = chosenSet();
  if (!set || !loadSet(*set)) return;
  status_->setText(ui::toQString(format(u"Loaded {} - adjust the selection, or {}.", selection_.title(),
                                        context_.addMode ? u"Add it" : u"Open it")));
}

void CMetricPickerDlg::saveLoadedSet() {
  if (auto saved = selection_.save()) {
    status_->setText(ui::toQString(u"Saved \"" + selection_.setTitle() + u"\"."));
    // Filling the list again keeps the saved set current and also rewrites the hint with its
    // description. The refresh below comes afterwards, so its note on unavailable metrics can
    // still replace that text.
    fillSetList(selection_.setId());
  } else {
    status_->setText(ui::toQString(saved.problem()));
  }
  refreshSelected();
}

// Asks until the set is stored or the user cancels. After a refusal the prompt opens again with
// what was entered, so a rejected name can be corrected without typing everything anew.
void CMetricPickerDlg::saveSelectionAs() {
  if (selection_.metrics().empty()) return;
  // A loaded set named Disk is offered as "Disk (copy)"; a selection without a set gets the name
  // from pickTitle().
  NameAndDescription entered{
      selection_.hasSet() ? selection_.setTitle() + u" (copy)" : selection_.pickTitle(), {}};
  for (;;) {
    const std::optional<NameAndDescription> answer =
        promptNameAndDescription(this, u"Save Metric Set As", entered);
    if (!answer) break;
    entered = *answer;
    const Checked<MetricSet> stored = selection_.saveAs(entered.name, entered.description);
    if (stored) {
      fillSetList(stored->id);
      status_->setText(
          ui::toQString(u"Saved \"" + stored->name + u"\" - reopen it from the Metric Set list."));
      break;
    }
    showRefusal(this, u"Save Metric Set As", u"The set was not saved", stored.problem());
  }
  refreshSelected();
}

void CMetricPickerDlg::showManageMenu() {
  // A copy taken before the menu opens. The entries for rename, duplicate and delete act on this
  // set, while Revert acts on the loaded one, which may be a different set.
  const std::optional<MetricSet> set = chosenSet();
  const MetricSetStore& store = context_.store != nullptr ? *context_.store : *ownStore_;
  QMenu menu(this);
  QAction* revert = menu.addAction(
      ui::toQString(selection_.hasSet() ? u"Re&vert to Saved: " + ui::escapeMenuText(selection_.setTitle())
                                        : u"Re&vert to Saved"));
  revert->setEnabled(selection_.hasSet() && selection_.isChanged());
  menu.addSeparator();
  QAction* rename = menu.addAction(QStringLiteral("&Rename..."));
  rename->setEnabled(set && !set->builtin);
  QAction* duplicate = menu.addAction(QStringLiteral("D&uplicate..."));
  // Any set without a binding can be duplicated, built-in ones included; renaming and deleting are
  // for the user's own sets only.
  duplicate->setEnabled(set && set->binding == 0);
  QAction* remove = menu.addAction(QStringLiteral("&Delete..."));
  remove->setEnabled(set && !set->builtin);
  menu.addSeparator();
  QAction* folder = menu.addAction(QStringLiteral("&Open Metric Sets Folder"));
  // Needs the store from the context and a path; the picker's own fallback store never enables
  // this entry.
  folder->setEnabled(context_.store != nullptr && !store.path().empty());
  // exec() returns null when the menu is dismissed, which equals none of the actions, so no branch
  // runs. The actions belong to the menu and stay valid until it goes out of scope.
  const QAction* chosen = menu.exec(manage_->mapToGlobal(QPoint(0, manage_->height())));
  if (chosen == revert && selection_.revert()) {
    status_->setText(ui::toQString(u"Back to \"" + selection_.setTitle() + u"\" as saved."));
  } else if (chosen == rename && set) {
    renameChosenSet(*set);
  } else if (chosen == duplicate && set) {
    duplicateChosenSet(*set);
  } else if (chosen == remove && set) {
    deleteChosenSet(*set);
  } else if (chosen == folder) {
    const QFileInfo file(ui::toQString(store.path()));
    // absolutePath() drops the file name, so the directory that holds the store's file is opened,
    // not the file itself.
    const std::u16string where = ui::fromQString(file.absolutePath());
    if (const Checked<void> opened = shellOpen(where); !opened)
      status_->setText(
          ui::toQString(u"The file manager could not be opened for " + where + u": " + opened.problem()));
  }
  refreshSelected();
}

// The caller passes its own copy of the set, so the reference stays good while fillSetList()
// rebuilds the list. The same id is used to find the set again under its new name.
void CMetricPickerDlg::renameChosenSet(const MetricSet& set) {
  const std::optional<NameAndDescription> answer =
      promptNameAndDescription(this, u"Rename Metric Set", {set.name, set.description});
  if (!answer) return;
  if (auto renamed = selection_.rename(set.id, answer->name, answer->description))
    fillSetList(set.id);
  else
    showRefusal(this, u"Rename Metric Set", u"The set was not renamed", renamed.problem());
}

void CMetricPickerDlg::duplicateChosenSet(const MetricSet& set) {
  const std::optional<NameAndDescription> answer =
      promptNameAndDescription(this, u"Duplicate Metric Set", {set.name + u" (copy)", set.description});
  if (!answer) return;
  if (const Checked<MetricSet> copy = selection_.duplicate(set.id, answer->name))
    fillSetList(copy->id);
  else
    showRefusal(this, u"Duplicate Metric Set", u"The set was not duplicated", copy.problem());
}

void CMetricPickerDlg::deleteChosenSet(const MetricSet& set) {
  ui::MessageDlgOptions options;
  options.title = u"Delete Metric Set";
  options.heading = u"Delete \"" + set.name + u"\"?";
  options.text =
      u"The set is removed from your Metric Sets. Metrics Views opened from it stay open; the built-in sets "
      u"are not affected.";
  options.icon = 2;
  options.buttons = {{ui::kIdOk, u"&Delete"}};
  // Closing the message in any way other than the Delete button leaves the set alone.
  if (ui::showMessageDlg(this, options).button != ui::kIdOk) return;
  if (auto removed = selection_.deleteSet(set.id))
    fillSetList({});
  else
    status_->setText(ui::toQString(removed.problem()));
}

// Shows the menu at a screen position for the chosen rows. With colorsOnly the colour items sit
// directly in the menu; otherwise they form a submenu beside the name, process and remove
// commands.
void CMetricPickerDlg::showRowMenu(const QPoint& screen, bool colorsOnly) {
  const std::vector<std::size_t> rows = chosenRows();
  if (rows.empty()) return;
  const std::vector<MetricDefinition>& metrics = selection_.metrics();
  // The menu's current colour comes from the first chosen row alone, though a new colour is given
  // to all of them.
  const SeriesStyle current = selection_.styles().get(metrics[rows.front()].key);
  const std::optional<std::uint32_t> currentColor =
      current.hasColor ? std::optional<std::uint32_t>(current.color) : std::nullopt;
  // Palette colours take the numbers from 100 up, clear of the fixed commands: 102 stands for
  // palette entry 2. A new fixed command has to stay below kFirstPaletteColor.
  enum : int { kAuto = 1, kCustom = 2, kRemove = 3, kProcess = 4, kName = 5, kFirstPaletteColor = 100 };
  QMenu menu(this);
  QMenu* colors = colorsOnly
                      ? &menu
                      : menu.addMenu(rows.size() == 1 ? QStringLiteral("Series &Color")
                                                      : QStringLiteral("Series &Color (the selected rows)"));
  appendSeriesColorItems(*colors, currentColor, kAuto, kFirstPaletteColor, kCustom);
  if (!colorsOnly) {
    ui::addMenuCommand(menu, kName, u"Series &Name...")->setEnabled(rows.size() == 1);
    menu.addSeparator();
    // Follows the button's state, so updateButtons() alone decides when a process can be chosen.
    ui::addMenuCommand(menu, kProcess, u"C&hoose Process...")->setEnabled(chooseProcess_->isEnabled());
    ui::addMenuCommand(menu, kRemove, u"&Remove\tDelete");
  }
  // Holds its own copy of the row indices, since refreshSelected() rebuilds the list items. No
  // value means Auto: the series gives up its own colour.
  const auto applyColor = [this, rows](std::optional<std::uint32_t> color) {
    for (std::size_t row : rows) selection_.styles().setColor(selection_.metrics()[row].key, color);
    status_->setText(
        ui::toQString(color ? u"Color " + seriesColorName(*color) + u" - kept with the set when you save it."
                            : std::u16string(u"Auto color - the palette's.")));
    refreshSelected();
  };
  // Each item acts when it is triggered, from the menu or its submenu alike (the menu's signal carries
  // the submenu's items too).
  const std::span<const SeriesPaletteColor> palette = seriesPalette();
  // The lambda refers to locals of this function. That works because exec() below does not return
  // before the menu has closed, and the actions are triggered while it runs.
  connect(&menu, &QMenu::triggered, this, [&](QAction* action) {
    const int command = ui::menuCommandOf(action);
    if (command == kAuto) {
      applyColor(std::nullopt);
    } else if (command >= kFirstPaletteColor &&
               command < kFirstPaletteColor + static_cast<int>(palette.size())) {
      applyColor(palette[static_cast<std::size_t>(command - kFirstPaletteColor)].color);
    } else if (command == kCustom) {
      if (const std::optional<std::uint32_t> picked = chooseCustomColor(this, currentColor))
        applyColor(picked);
    } else if (command == kName) {
      nameSelectedRow();
    } else if (command == kProcess) {
      chooseProcessForRows();
    } else if (command == kRemove) {
      // Goes through the button, so the menu entry does just what the button does, and nothing
      // while the button is disabled.
      remove_->click();
    }
  });
  menu.exec(screen);
}

// Does nothing unless exactly one row is chosen. The question names the series by its alias or,
// without one, by the metric's own name; the edit field starts with the alias only, so it is empty
// when there is none.
void CMetricPickerDlg::nameSelectedRow() {
  const std::vector<std::size_t> chosen = chosenRows();
  if (chosen.size() != 1) return;
  const std::size_t row = chosen.front();
  const MetricDefinition& metric = selection_.metrics()[row];
  const std::u16string current = selection_.styles().get(metric.key).alias;
  const std::u16string label = current.empty() ? metric.name : current;
  const std::optional<std::u16string> entered = promptText(
      this, u"Series Name", u"A name for \"" + label + u"\" in the view and the set (empty: its own name):",
      current, static_cast<int>(kSeriesAliasMaxLength));
  if (!entered) return;
  selection_.setSeriesName(row, *entered);
  refreshSelected();
}

// Points the chosen process rows at another process. One binding is asked for and applied to all
// of them; rows without a process policy stay as they are.
void CMetricPickerDlg::chooseProcessForRows() {
  std::vector<std::size_t> rows;
  for (std::size_t row : chosenRows())
    if (hasProcessPolicy(selection_.metrics()[row])) rows.push_back(row);
  if (rows.empty()) return;
  // The built-in process set serves only to ask for a process through the usual binding dialog; it
  // is not loaded into the selection.
  const std::optional<MetricSet> processSet =
      (context_.store != nullptr ? *context_.store : *ownStore_).find(u"builtin:process");
  if (!processSet) return;
  const std::optional<MetricSetBinding> binding =
      chooseMetricSetBinding(this, *processSet, context_.provider, context_.executor);
  if (!binding) return;
  const bool pinned = binding->policy == MetricPolicy::PinPid;
  std::size_t changed = 0;
  for (std::size_t row : rows) {
    // A working copy: the selection changes only through replaceAt(), and a row it does not accept
    // is left out of the count.
    MetricDefinition metric = selection_.metrics()[row];
    std::u16string rest = metric.name;
    if (rest.starts_with(metric.instance + u" ")) rest.erase(0, metric.instance.size() + 1);
    // Cuts the note of an earlier pin with everything after it: "Handles [PID 12]" becomes
    // "Handles". Otherwise a second choice would leave the old PID in the name.
    if (const std::size_t pid = rest.find(u" [PID "); pid != std::u16string::npos) rest.erase(pid);
    metric.instance = binding->instance;
    metric.policy = binding->policy;
    metric.pid = binding->pid;
    metric.name = stripInstanceNumber(binding->instance) + u" " + rest +
                  (pinned ? format(u" [PID {}]", binding->pid) : std::u16string());
    // The key is derived from the metric, so it has to be worked out after the instance, policy
    // and PID have been replaced.
    metric.key = instanceIdentity(metric);
    if (selection_.replaceAt(row, metric)) ++changed;
  }
  status_->setText(ui::toQString(
      format(u"{} metric{} now observe {}.", changed, changed == 1 ? u"" : u"s", binding->instance)));
  refreshSelected();
}

}  // namespace qv::app
