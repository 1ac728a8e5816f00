/*
 * Edits the application's settings and its desktop integration through one window, holding changes
 * in memory until a save. Widgets are rebuilt for a page or a search, filled from the working
 * record, and each user edit is written straight back to it, after which the rows and buttons are
 * refreshed. Saving compares the working record with the last applied one, hands it to the host
 * and then applies the integration choices. A shared suppress flag separates edits by the user
 * from changes the code makes to its own widgets, so it must be set around every such change that
 * would fire a connected signal.
 */
#include "app/settings/CSettingsDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/settings/CSettingsPageView.h"
#include "core/base/Format.h"
#include "core/settings/SettingsRegistry.h"
#include "core/text/find/CaseText.h"
#include "os/integration/DesktopIntegration.h"
#include "os/integration/ShellOpen.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/dialogs/SessionOnlyTitle.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/TextRole.h"

namespace qv::app {
namespace {

using ui::fromQString;
using ui::toQString;
using Kind = SettingsItemKind;

// Counted in UTF-16 units. It limits both what the search box accepts and how much of its text is
// searched.
constexpr int kMaxSearchUnits = 255;
constexpr std::u16string_view kNextStartNote = u"Applies when Varnek starts again.";

// Does not own the dialog. OnInitDialog sets it and the destructor clears it, so it is null while
// no settings window exists.
CSettingsDlg* gOpenDialog = nullptr;

// Tells which host numbers integrationChoice can map: 2 and 6 to 9. Callers test this first,
// because integrationChoice gives an answer for every number.
bool isIntegrationCheck(int host) {
  return host == 2 || (host >= 6 && host <= 9);
}

// Returns a reference, so fillValues reads the pending choice through it and onRowChanged writes
// it. Host 9 lands in the default branch, and so would any unrelated number such as 3, which is
// why isIntegrationCheck has to pass first.
bool& integrationChoice(IntegrationState& state, int host) {
  switch (host) {
    case 2:
      return state.chooseAutostart;
    case 6:
      return state.chooseOpenWith;
    case 7:
      return state.chooseSubmenu;
    case 8:
      return state.chooseMenuEntry;
    default:
      return state.chooseDesktop;
  }
}

// True only when the button with id 1001 was chosen; any other result, including cancelling,
// counts as no. The default button is Cancel, so agreeing takes a deliberate choice.
bool confirm(QWidget* owner, std::u16string title, std::u16string heading, std::u16string text,
             std::u16string button) {
  ui::MessageDlgOptions options;
  options.title = std::move(title);
  options.heading = std::move(heading);
  options.text = std::move(text);
  options.icon = 2;
  options.buttons = {{1001, std::move(button)}};
  options.defaultButton = ui::kIdCancel;
  return ui::showMessageDlg(owner, options).button == 1001;
}

// Any mode other than 1 or 2 reads as a normal start with the window shown.
std::u16string_view startModeText(std::uint8_t mode) {
  if (mode == 1) return u"minimized";
  if (mode == 2) return u"hidden in the notification area";
  return u"with the window shown";
}

}  // namespace

// Compares the text form of each registry entry, so a field with no entry cannot show up as a
// change. The keys come out in registry order, and an empty result means the two records are equal
// as far as the registry can tell.
std::vector<std::u16string> changedSettings(const Settings& before, const Settings& after) {
  std::vector<std::u16string> changed;
  for (const SettingEntry& entry : SettingsRegistry::entries())
    if (entry.get(before) != entry.get(after)) changed.emplace_back(entry.key);
  return changed;
}

CSettingsDlg* CSettingsDlg::openDialog() {
  return gOpenDialog;
}

// applied_ is copied from working_, so working_ must stay declared before it in the class: members
// are initialized in declaration order, whatever the order written here.
CSettingsDlg::CSettingsDlg(QWidget* parent, ISettingsHost& host, std::u16string_view pageId)
    : QDialog(parent),
      host_(host),
      working_(copySettings(host.settings())),
      applied_(copySettings(working_)) {
  // An id that matches no page opens the first page.
  page_ = settingsPageIndex(pageId).value_or(0);
  OnInitDialog();
}

// Clears the pointer only if it still refers to this dialog, so a dialog opened later keeps its
// registration when an earlier one is destroyed.
CSettingsDlg::~CSettingsDlg() {
  if (gOpenDialog == this) gOpenDialog = nullptr;
}

// Builds the fixed frame once: search box, page list, empty page area and button row. The rows
// inside the page area come and go later through buildPage.
void CSettingsDlg::OnInitDialog() {
  gOpenDialog = this;
  setWindowTitle(QStringLiteral("Settings"));
  appendSessionOnlyTitle(this);
  setObjectName(QStringLiteral("settingsDialog"));
  resize(940, 640);
  auto* outer = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* searchLabel = new QLabel(QStringLiteral("&Search settings:"), this);
  searchBox_ = new QLineEdit(this);
  searchBox_->setPlaceholderText(QStringLiteral("Search settings"));
  searchBox_->setMaxLength(kMaxSearchUnits);
  searchLabel->setBuddy(searchBox_);
  pageList_ = new QListWidget(this);
  // List row n is page n of settingsPages(). onPageSelected depends on this when it uses the row
  // number directly as page_.
  for (const SettingsPage& page : settingsPages()) pageList_->addItem(toQString(page.name));
  pageList_->setFixedWidth(220);
  searchBox_->setFixedWidth(220);
  left->addWidget(searchLabel);
  left->addWidget(searchBox_);
  left->addWidget(pageList_, 1);
  body->addLayout(left);
  scroll_ = new CSettingsPageView(this);
  pageView_ = new QWidget;
  pageView_->setObjectName(QStringLiteral("settingsPageView"));
  pageLayout_ = new QVBoxLayout(pageView_);
  scroll_->setWidget(pageView_);
  body->addWidget(scroll_, 1);
  outer->addLayout(body, 1);
  auto* buttons = new QHBoxLayout;
  restoreButton_ = new QPushButton(QStringLiteral("Restore &Defaults..."), this);
  helpButton_ = new QPushButton(QStringLiteral("&Help"), this);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  ui::setTextRole(status_, ui::TextRole::Muted);
  okButton_ = new QPushButton(QStringLiteral("OK"), this);
  cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
  applyButton_ = new QPushButton(QStringLiteral("&Apply"), this);
  okButton_->setDefault(true);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
  // whichever one has the focus. All are switched off here and OK is switched back on below, so
  // Enter means OK.
  for (QPushButton* button : {restoreButton_, helpButton_, okButton_, cancelButton_, applyButton_})
    button->setAutoDefault(false);
  okButton_->setAutoDefault(true);
  buttons->addWidget(restoreButton_);
  buttons->addWidget(helpButton_);
  buttons->addWidget(status_, 1);
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  buttons->addWidget(applyButton_);
  outer->addLayout(buttons);
  setMinimumSize(640, 420);

  connect(searchBox_, &QLineEdit::textChanged, this, [this] { onSearchChanged(); });
  connect(pageList_, &QListWidget::currentRowChanged, this, [this](int index) { onPageSelected(index); });
  connect(okButton_, &QPushButton::clicked, this, &CSettingsDlg::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &CSettingsDlg::reject);
  connect(applyButton_, &QPushButton::clicked, this, [this] { save(); });
  connect(restoreButton_, &QPushButton::clicked, this, [this] { restoreDefaults(); });
  connect(helpButton_, &QPushButton::clicked, this, [this] { host_.openHelp(helpTopic()); });

  // Must be read before buildPage, because filling the rows takes the check states and status
  // texts from integration_.
  integration_ = integrationStatus(host_.executablePath());
  // Selecting the row would fire onPageSelected and build the page there; with the flag set, the
  // page is built once, by the explicit call below.
  suppress_ = true;
  pageList_->setCurrentRow(static_cast<int>(page_));
  suppress_ = false;
  buildPage();
  updateButtons();
  status_->setText(toQString(host_.statusText(0)));
  ui::prepareDialog(this, true);
  pageList_->setFocus();
}

// While a search is showing this is still the page selected before it, since a search leaves page_
// alone.
std::u16string CSettingsDlg::currentPageId() const {
  return std::u16string(settingsPages()[page_].id);
}

// The host number counts only when the key is empty, and the first matching row wins. The pointer
// refers into rows_, so the next buildPage makes it invalid.
const SettingsRow* CSettingsDlg::rowOf(std::u16string_view key, int host) const {
  for (const SettingsRow& row : rows_)
    if (row.item != nullptr && (key.empty() ? row.item->host == host : row.item->key == key)) return &row;
  return nullptr;
}

// A save that returns false keeps the window open, with the reason in the status line.
void CSettingsDlg::accept() {
  if (save()) QDialog::accept();
}

std::u16string_view CSettingsDlg::helpTopic() const {
  return searchMode_ ? std::u16string_view(u"settings") : settingsPages()[page_].helpTopic;
}

// Choosing a page also ends a search. The box is cleared under suppress_ so that onSearchChanged
// does not build the page a second time. A negative index means that no row is current and is
// ignored.
void CSettingsDlg::onPageSelected(int index) {
  if (suppress_ || index < 0) return;
  page_ = static_cast<std::size_t>(index);
  if (searchMode_) {
    searchMode_ = false;
    suppress_ = true;
    searchBox_->clear();
    suppress_ = false;
  }
  buildPage();
  updateButtons();
}

void CSettingsDlg::onSearchChanged() {
  if (suppress_) return;
  searchText_ = fromQString(searchBox_->text().left(kMaxSearchUnits));
  // Text made up only of spaces and tabs counts as no search, and so does empty text, for which
  // all_of gives true.
  const bool blank =
      std::all_of(searchText_.begin(), searchText_.end(), [](char16_t c) { return c == u' ' || c == u'\t'; });
  if (blank) {
    // Typing a space into an empty box changes nothing, so the page and its rows are left as they
    // are.
    if (!searchMode_) return;
    searchMode_ = false;
    suppress_ = true;
    // page_ was kept during the search, so emptying the box returns to the page that was open
    // before.
    pageList_->setCurrentRow(static_cast<int>(page_));
    suppress_ = false;
  } else {
    searchMode_ = true;
    suppress_ = true;
    pageList_->clearSelection();
    // With no current row, clicking the page that was open before the search is a change again and
    // fires currentRowChanged. If it stayed current, that click would do nothing.
    pageList_->setCurrentRow(-1);
    suppress_ = false;
  }
  buildPage();
  updateButtons();
}

// Replaces every row, either with one page's items or with the search hits. It deletes the old
// controls, so it must not be called from a signal of a control inside a row; its callers react to
// the search box, the page list and the restore button, which lie outside the rows.
void CSettingsDlg::buildPage() {
  pageView_->setUpdatesEnabled(false);
  // Deleting the box deletes the row's label, control and note with it, as they are its children.
  // The loop below then removes what the layout still holds, such as the stretch.
  for (SettingsRow& row : rows_) delete row.box;
  rows_.clear();
  while (QLayoutItem* left = pageLayout_->takeAt(0)) delete left;
  const auto pages = settingsPages();
  if (searchMode_) {
    // Starts at a value no page index can have, so the first hit gets a heading. A heading is
    // added whenever the page changes: hits on pages 2, 2 and 5 give one heading before the first
    // hit and one before the third.
    std::size_t lastPage = pages.size();
    for (const auto& [page, item] : searchSettingsPages(searchText_)) {
      if (page != lastPage) {
        SettingsRow heading;
        heading.headingText = toQString(pages[page].name);
        rows_.push_back(std::move(heading));
        lastPage = page;
      }
      SettingsRow row;
      row.item = &pages[page].items[item];
      rows_.push_back(std::move(row));
    }
    if (rows_.empty()) {
      SettingsRow none;
      none.headingText = QStringLiteral("No setting matches the search.");
      rows_.push_back(std::move(none));
    }
  } else {
    for (const SettingsItem& item : pages[page_].items) {
      SettingsRow row;
      row.item = &item;
      rows_.push_back(std::move(row));
    }
  }
  // Controls are created only once rows_ is complete. createRowControls takes a reference into the
  // vector, and its signal handlers remember the row's index, so rows must not be added or moved
  // afterwards.
  for (std::size_t i = 0; i < rows_.size(); ++i) createRowControls(rows_[i], i);
  pageLayout_->addStretch(1);
  fillValues();
  pageView_->setUpdatesEnabled(true);
}

// Creates the widgets of one row without values; fillValues supplies those. Headings and notes
// return early and leave control and note null, which refreshRows has to check for.
void CSettingsDlg::createRowControls(SettingsRow& row, std::size_t index) {
  row.box = new QWidget(pageView_);
  auto* rowLayout = new QVBoxLayout(row.box);
  rowLayout->setContentsMargins(0, 0, 0, 4);
  auto* line = new QHBoxLayout;
  rowLayout->addLayout(line);
  pageLayout_->addWidget(row.box);
  auto headingLabel = [&](const QString& text) {
    row.label = new QLabel(text, row.box);
    row.label->setTextFormat(Qt::PlainText);
    QFont font = row.label->font();
    font.setWeight(QFont::DemiBold);
    row.label->setFont(font);
    line->addWidget(row.label);
  };
  if (row.item == nullptr) return headingLabel(row.headingText);
  const SettingsItem& item = *row.item;
  const QString label = toQString(item.label);
  auto plainLabel = [&] {
    row.label = new QLabel(label, row.box);
    row.label->setTextFormat(Qt::PlainText);
    row.label->setMinimumWidth(200);
    line->addWidget(row.label);
  };
  switch (item.kind) {
    case Kind::Heading:
      headingLabel(label);
      return;
    case Kind::Note:
      row.label = new QLabel(label, row.box);
      row.label->setTextFormat(Qt::PlainText);
      row.label->setWordWrap(true);
      // A note without a host number is fixed text and is muted. One with a host number is a live
      // status line whose text fillValues replaces.
      if (item.host == 0) ui::setTextRole(row.label, ui::TextRole::Muted);
      line->addWidget(row.label, 1);
      return;
    case Kind::Check: {
      auto* box = new QCheckBox(label, row.box);
      // toggled also fires when the code calls setChecked, so fillValues holds suppress_ while it
      // sets the box. The same goes for currentIndexChanged of the combo box below.
      connect(box, &QCheckBox::toggled, this, [this, index] { onRowChanged(index); });
      row.control = box;
      line->addWidget(box, 1);
      break;
    }
    case Kind::Choice: {
      plainLabel();
      auto* combo = new QComboBox(row.box);
      for (const SettingsChoice& offered : item.choices) combo->addItem(toQString(offered.text));
      connect(combo, &QComboBox::currentIndexChanged, this, [this, index] { onRowChanged(index); });
      row.control = combo;
      line->addWidget(combo);
      line->addStretch(1);
      break;
    }
    case Kind::Number:
    case Kind::Text: {
      plainLabel();
      auto* edit = new QLineEdit(row.box);
      // A text row without a key only displays a status text from the host, so there is no setting
      // for an edit to go to.
      edit->setReadOnly(item.key.empty());
      if (item.kind == Kind::Number) edit->setFixedWidth(110);
      // textEdited fires for typing but not for setText, so filling the field does not come back
      // as an edit.
      connect(edit, &QLineEdit::textEdited, this, [this, index] { onRowChanged(index); });
      row.control = edit;
      line->addWidget(edit, item.kind == Kind::Text ? 1 : 0);
      if (!item.unit.empty()) {
        row.unit = new QLabel(toQString(item.unit), row.box);
        line->addWidget(row.unit);
      }
      if (item.kind == Kind::Number) line->addStretch(1);
      break;
    }
    case Kind::Button: {
      auto* button = new QPushButton(label, row.box);
      button->setAutoDefault(false);
      connect(button, &QPushButton::clicked, this, [this, host = item.host] { onHostButton(host); });
      row.control = button;
      line->addWidget(button);
      line->addStretch(1);
      break;
    }
    case Kind::Path: {
      plainLabel();
      auto* edit = new QLineEdit(row.box);
      edit->setReadOnly(true);
      row.control = edit;
      row.open = new QPushButton(QStringLiteral("Open"), row.box);
      row.copy = new QPushButton(QStringLiteral("Copy"), row.box);
      for (QPushButton* button : {row.open, row.copy}) button->setAutoDefault(false);
      connect(row.open, &QPushButton::clicked, this,
              [this, edit] { openPath(ui::fromQString(edit->text())); });
      connect(row.copy, &QPushButton::clicked, this, [this, edit] {
        if (copyToClipboard(ui::fromQString(edit->text())))
          status_->setText(QStringLiteral("Copied: ") + edit->text());
      });
      line->addWidget(edit, 1);
      line->addWidget(row.open);
      line->addWidget(row.copy);
      break;
    }
  }
  // The note kept here is the one shown when nothing is wrong. A setting that applies at the next
  // start gets that remark added after its own note, or alone if it has none.
  row.noteText = std::u16string(item.note);
  if (const SettingEntry* entry = item.key.empty() ? nullptr : SettingsRegistry::find(item.key);
      entry != nullptr && entry->applies == SettingApplies::NextStart)
    row.noteText +=
        row.noteText.empty() ? std::u16string(kNextStartNote) : u" " + std::u16string(kNextStartNote);
  // Apart from path rows without a note, each control row gets a note label even when its text is
  // empty, because refreshRows uses the same label for errors and for the reason a control is
  // disabled.
  if (!row.noteText.empty() || item.kind != Kind::Path) {
    row.note = new QLabel(row.box);
    row.note->setTextFormat(Qt::PlainText);
    row.note->setWordWrap(true);
    row.note->setContentsMargins(item.kind == Kind::Check ? 20 : 0, 0, 0, 0);
    ui::setTextRole(row.note, ui::TextRole::Muted);
    rowLayout->addWidget(row.note);
  }
}

// Reads the working copy, so edits not yet applied are included. An unknown key gives an empty
// text.
std::u16string CSettingsDlg::keyText(std::u16string_view key) const {
  const SettingEntry* entry = SettingsRegistry::find(key);
  return entry != nullptr ? entry->get(working_) : std::u16string();
}

Checked<void> CSettingsDlg::setKey(std::u16string_view key, std::u16string_view text) {
  const SettingEntry* entry = SettingsRegistry::find(key);
  if (entry == nullptr) return Refusal{u"no such setting"};
  if (auto done = entry->set(working_, text); !done) return done.refusal();
  return {};
}

// Copies values from working_, integration_ and the host into the existing widgets without
// rebuilding them. It clears suppress_ at the end whatever it was before, so a caller must not
// rely on the flag staying set across this call.
void CSettingsDlg::fillValues() {
  suppress_ = true;
  for (SettingsRow& row : rows_) {
    if (row.item == nullptr) continue;
    const SettingsItem& item = *row.item;
    switch (item.kind) {
      case Kind::Note:
        if (item.host != 0) row.label->setText(toQString(hostItemText(item.host)));
        break;
      case Kind::Check: {
        auto* box = static_cast<QCheckBox*>(row.control);
        if (!item.key.empty())
          box->setChecked(toLowerCopy(keyText(item.key)) == u"true");
        else if (isIntegrationCheck(item.host))
          box->setChecked(integrationChoice(integration_, item.host));
        break;
      }
      case Kind::Choice: {
        // Without a key the choice is the start mode: 0 is normal, 1 is minimized and anything
        // else is tray. onRowChanged maps the texts back to the same numbers.
        const std::u16string value = !item.key.empty()                   ? keyText(item.key)
                                     : integration_.chooseStartMode == 0 ? u"normal"
                                     : integration_.chooseStartMode == 1 ? u"minimized"
                                                                         : u"tray";
        // Stays -1 when no choice matches, which leaves the combo box blank instead of showing a
        // value that is not set. Letter case is ignored in the comparison.
        int selected = -1;
        for (std::size_t i = 0; i < item.choices.size(); ++i)
          if (toLowerCopy(item.choices[i].value) == toLowerCopy(value)) {
            selected = static_cast<int>(i);
            break;
          }
        static_cast<QComboBox*>(row.control)->setCurrentIndex(selected);
        break;
      }
      case Kind::Number:
      case Kind::Text: {
        // A refused text stays in the field, so the user can correct it next to its error.
        if (!row.error.empty()) break;
        std::u16string value;
        if (!item.key.empty()) {
          value = keyText(item.key);
          // Drops the ms suffix of a duration, so a stored 250ms appears as 250. Other units stay
          // in the text.
          const SettingEntry* entry = SettingsRegistry::find(item.key);
          if (entry != nullptr && entry->type == u"duration" && value.ends_with(u"ms"))
            value.resize(value.size() - 2);
        } else {
          value = host_.statusText(item.host);
        }
        auto* edit = static_cast<QLineEdit*>(row.control);
        // Setting equal text would still move the cursor to the end, so the field is touched only
        // when its text differs.
        if (edit->text() != toQString(value)) edit->setText(toQString(value));
        break;
      }
      case Kind::Path:
        static_cast<QLineEdit*>(row.control)->setText(toQString(host_.pathOf(item.host)));
        break;
      default:
        break;
    }
  }
  suppress_ = false;
  refreshRows();
}

// Hosts 1 and 5 describe the integration as last read from the system, not the pending ticks, so
// their texts do not change until something is applied, repaired or removed. Every other number is
// answered by the host.
std::u16string CSettingsDlg::hostItemText(int host) {
  if (host == 1) {
    switch (integration_.autostart) {
      case 0:
        return u"Now: Varnek does not start when you log in.";
      case 1:
        return format(u"Now: Varnek starts when you log in ({}).", startModeText(integration_.startMode));
      case 2:
        return u"Now: the autostart entry starts another Varnek executable - Repair points it here.";
      default:
        return u"Now: the entry is there, but the desktop does not run it: it is switched off in the "
               u"session's "
               u"autostart settings.";
    }
  }
  if (host == 5) {
    std::u16string text =
        integration_.anyNeedsRepair()
            ? std::u16string(
                  u"Some entries point to another Varnek executable (the program moved) - Repair points "
                  u"them here.")
            : format(u"Now: Open with Varnek {}, Varnek submenu {}.",
                     integration_.openWith != 0 ? u"on" : u"off", integration_.submenu != 0 ? u"on" : u"off");
    if (const std::u16string more = host_.statusText(5); !more.empty()) text += u" " + more;
    return text;
  }
  return host_.statusText(host);
}

// Updates visibility, enabled state and notes without touching the values, so it can run after
// each keystroke.
void CSettingsDlg::refreshRows() {
  for (SettingsRow& row : rows_) {
    if (row.item == nullptr) continue;
    const SettingsItem& item = *row.item;
    bool shown = true;
    // The two repair rows appear only while there is something to repair: host 4 for the autostart
    // entry, host 11 for any entry.
    if (item.host == 4) shown = integration_.autostart == 2;
    if (item.host == 11) shown = integration_.anyNeedsRepair();
    row.box->setVisible(shown);
    const Checked<void> allowed = host_.canChange(item);
    const std::u16string reason = allowed ? std::u16string() : allowed.problem();
    bool enabled = allowed.hasValue();
    // The start mode follows the pending autostart tick, so it becomes available as soon as the
    // box is ticked, before Apply.
    if (item.host == 3) enabled = enabled && integration_.chooseAutostart;
    // Keys beginning with shell.jump depend on the jump list being on. shell.jumpList itself is
    // left out, since disabling it along with them would leave no way to turn it on again.
    if (item.key.starts_with(u"shell.jump") && item.key != u"shell.jumpList")
      enabled = enabled && working_.shell.jumpList;
    if (row.control != nullptr) row.control->setEnabled(enabled);
    if (row.unit != nullptr) row.unit->setEnabled(enabled);
    if (item.kind == Kind::Path) {
      const QString where = static_cast<QLineEdit*>(row.control)->text();
      row.open->setEnabled(!where.isEmpty() && QFileInfo::exists(where));
      row.copy->setEnabled(!where.isEmpty());
    }
    if (row.note == nullptr) continue;
    // One label serves three purposes. An error comes first, then the host's reason for refusing
    // changes, then the row's own note; with none of them the label is hidden.
    const std::u16string& shownNote = !row.error.empty() ? row.error
                                      : !reason.empty()  ? reason
                                                         : row.noteText;
    ui::setTextRole(row.note, row.error.empty() ? ui::TextRole::Muted : ui::TextRole::Error);
    if (row.note->text() != toQString(shownNote)) row.note->setText(toQString(shownNote));
    row.note->setVisible(!shownNote.empty());
  }
}

// Writes one edited control into working_ or integration_. suppress_ blocks calls caused by
// fillValues, and rows without an item have nothing to write.
void CSettingsDlg::onRowChanged(std::size_t index) {
  if (suppress_ || index >= rows_.size() || rows_[index].item == nullptr) return;
  SettingsRow& row = rows_[index];
  const SettingsItem& item = *row.item;
  switch (item.kind) {
    case Kind::Check: {
      const bool ticked = static_cast<QCheckBox*>(row.control)->isChecked();
      if (!item.key.empty())
        (void)setKey(item.key, ticked ? u"true" : u"false");
      else if (isIntegrationCheck(item.host))
        integrationChoice(integration_, item.host) = ticked;
      break;
    }
    case Kind::Choice: {
      const int selected = static_cast<QComboBox*>(row.control)->currentIndex();
      // A blank combo box reports -1, which must not be used as an index.
      if (selected < 0 || static_cast<std::size_t>(selected) >= item.choices.size()) break;
      const std::u16string_view value = item.choices[static_cast<std::size_t>(selected)].value;
      if (!item.key.empty())
        (void)setKey(item.key, value);
      else if (item.host == 3)
        integration_.chooseStartMode = value == u"normal" ? 0 : value == u"minimized" ? 1 : 2;
      break;
    }
    case Kind::Number:
    case Kind::Text: {
      if (item.key.empty()) break;
      const SettingEntry* entry = SettingsRegistry::find(item.key);
      if (entry == nullptr) break;
      const std::u16string typed = fromQString(static_cast<QLineEdit*>(row.control)->text());
      // Only number fields are normalized, with the help of their entry; text settings are passed
      // on exactly as typed.
      const std::u16string text = item.kind == Kind::Number ? normalizeSettingInput(typed, *entry) : typed;
      // An accepted text clears the row's error. A refused one sets it, and save does nothing
      // while an error is present.
      if (const auto set = setKey(item.key, text))
        row.error.clear();
      else
        row.error = format(u"{}: {}.", text.empty() ? u"Empty" : u"Not accepted", set.problem());
      break;
    }
    default:
      break;
  }
  // Calls refreshRows and not fillValues, which could replace the text in the field while the user
  // is still typing.
  refreshRows();
  updateButtons();
}

bool CSettingsDlg::settingsDiffer() const {
  return !changedSettings(applied_, working_).empty();
}

// Apply is available when either the settings or the integration choices differ. Restoring works
// on a single page, so it is off while a search mixes several.
void CSettingsDlg::updateButtons() {
  applyButton_->setEnabled(settingsDiffer() || integrationChoicesDiffer(integration_));
  restoreButton_->setEnabled(!searchMode_);
}

// Returns false when a value is refused or the network question is declined; both happen before
// anything reaches the host.
bool CSettingsDlg::save() {
  for (SettingsRow& row : rows_) {
    if (row.item == nullptr || row.error.empty()) continue;
    if (row.control != nullptr) row.control->setFocus();
    status_->setText(toQString(u"Correct the value first: " + std::u16string(row.item->label) + u"."));
    QApplication::beep();
    return false;
  }
  // Asks only when this save newly opens HTTP to the network. If the applied settings already had
  // HTTP enabled with bind 1, changing just the port raises no question.
  if (working_.mcp.httpEnabled && working_.mcp.httpBind == 1 &&
      !(applied_.mcp.httpEnabled && applied_.mcp.httpBind == 1)) {
    const bool listen = confirm(
        this, u"MCP over HTTP", u"Accept AI clients from other computers?",
        format(u"Varnek will listen on every network interface, port {}. Every request still needs the "
               u"token, and "
               u"the AI permissions on this page still apply.\n\nThe connection is plain HTTP - not "
               u"encrypted: use "
               u"it only on a trusted network, or through a VPN or a tunnel. A firewall may block the port.",
               working_.mcp.httpPort),
        u"&Listen on the Network");
    // Declining puts only the bind setting back to loopback. Other edits stay in the working copy
    // and are not applied until the next OK or Apply.
    if (!listen) {
      (void)setKey(u"mcp.http.bind", u"loopback");
      fillValues();
      updateButtons();
      status_->setText(QStringLiteral("Kept: this computer only."));
      return false;
    }
  }
  // Must be computed before applied_ is overwritten below, after which the two records would no
  // longer differ.
  const std::vector<std::u16string> changed = changedSettings(applied_, working_);
  if (!changed.empty()) {
    host_.apply(working_);
    for (const std::u16string& key : changed) {
      const SettingEntry* entry = SettingsRegistry::find(key);
      if (entry == nullptr || entry->applies != SettingApplies::NextStart) continue;
      // restartList_ lives as long as the window, so labels from earlier Applies are still listed;
      // the search keeps a label from appearing twice.
      std::u16string label = settingLabel(key);
      if (std::find(restartList_.begin(), restartList_.end(), label) == restartList_.end())
        restartList_.push_back(std::move(label));
    }
  }
  applied_ = copySettings(working_);
  std::u16string integrationError;
  // Separate from the settings above, so ticking only an integration box is applied even when no
  // setting changed. The state is then read again so that the rows show the result.
  if (integrationChoicesDiffer(integration_)) {
    integrationError = applyIntegrationChoices(integration_, host_.executablePath());
    integration_ = integrationStatus(host_.executablePath());
  }
  fillValues();
  updateButtons();
  // An integration error takes the status line ahead of the saved messages. With two labels
  // waiting, the next message reads "Saved. When Varnek starts again: A, B."
  if (!integrationError.empty()) {
    status_->setText(toQString(u"Desktop integration: " + integrationError));
  } else if (!restartList_.empty()) {
    std::u16string text = u"Saved. When Varnek starts again: ";
    for (std::size_t i = 0; i < restartList_.size(); ++i) text += (i == 0 ? u"" : u", ") + restartList_[i];
    status_->setText(toQString(text + u"."));
  } else if (!changed.empty()) {
    status_->setText(QStringLiteral("Saved."));
  }
  return true;
}

void CSettingsDlg::openPath(const std::u16string& path) {
  const QFileInfo info(ui::toQString(path));
  if (path.empty() || !info.exists()) return;
  // A folder opens in the file manager; a file opens its folder.
  const std::u16string where = ui::fromQString(info.isDir() ? info.filePath() : info.path());
  // Only a failure is reported; a successful open leaves the status line as it was.
  if (const Checked<void> opened = shellOpen(where); !opened)
    status_->setText(
        ui::toQString(u"The file manager could not be opened for " + where + u": " + opened.problem()));
}

bool CSettingsDlg::copyToClipboard(const std::u16string& text) {
  QClipboard* clipboard = QApplication::clipboard();
  if (text.empty() || clipboard == nullptr) return false;
  clipboard->setText(ui::toQString(text));
  return true;
}

// Changes the working copy alone, through the keys of the page's items. Items without a key, such
// as integration boxes and buttons, are skipped.
void CSettingsDlg::restoreDefaults() {
  if (searchMode_) return;
  const SettingsPage& page = settingsPages()[page_];
  if (!confirm(
          this, u"Settings", format(u"Restore the defaults of \"{}\"?", page.name),
          u"The values on this page go back to Varnek's defaults here; nothing is saved until you choose OK "
          u"or Apply. Desktop entries (autostart, file manager, shortcuts) are not changed.",
          u"&Restore Defaults"))
    return;
  std::vector<std::u16string_view> keys;
  for (const SettingsItem& item : page.items)
    if (!item.key.empty()) keys.push_back(item.key);
  const std::size_t restored = restoreSettingDefaults(working_, keys);
  for (SettingsRow& row : rows_) row.error.clear();
  buildPage();
  updateButtons();
  // The count picks the wording: 0 says the page already has the defaults, 1 gives "1 value
  // restored" with "it", and 3 gives "3 values restored" with "them".
  status_->setText(restored == 0
                       ? QStringLiteral("The page already has the defaults.")
                       : toQString(format(u"{} value{} restored - choose OK or Apply to keep {}.", restored,
                                          restored == 1 ? u"" : u"s", restored == 1 ? u"it" : u"them")));
}

// These actions take effect at once and do not wait for OK or Apply, so Cancel does not undo them.
// The rows are refilled afterwards and not rebuilt, because a rebuild would delete the button
// whose click is still being handled.
void CSettingsDlg::onHostButton(int host) {
  if (host == 4 || host == 11) {
    const std::u16string failed = repairIntegration(integration_, host_.executablePath());
    status_->setText(failed.empty() ? QStringLiteral("Repaired: the entries point to this Varnek executable.")
                                    : toQString(u"Repair failed: " + failed));
  } else if (host == 12) {
    if (confirm(this, u"Settings", u"Remove Varnek's desktop integration?",
                u"The autostart entry, the file-manager entries and the shortcuts are removed now. Settings, "
                u"history, alerts and incidents stay.",
                u"&Remove All")) {
      removeWindowsIntegration();
      // The whole record is replaced, so integration ticks that were not yet applied are replaced
      // as well.
      integration_ = integrationStatus(host_.executablePath());
      status_->setText(QStringLiteral("Removed Varnek's desktop integration."));
    }
  } else if (const std::u16string text = host_.runAction(host, this); !text.empty()) {
    // Host numbers not handled above go to the host. An empty answer leaves the status line
    // unchanged.
    status_->setText(toQString(text));
  }
  // An action may have changed the host's settings (a cleared list, a new token): the working copy follows
  // the keys it did not edit itself.
  fillValues();
  updateButtons();
}

std::u16string runSettingsDialog(QWidget* parent, ISettingsHost& host, std::u16string_view pageId) {
  CSettingsDlg dialog(parent, host, pageId);
  // Modal to its window only: the Custom Format Studio it opens is a window of its own and takes input.
  dialog.setWindowModality(Qt::WindowModal);
  dialog.exec();
  // Read while the dialog still exists; the page is returned whether the window was accepted or
  // cancelled.
  return dialog.currentPageId();
}

}  // namespace qv::app
