/*
 * Runs one search editor that has two faces, a simple form of input fields and a builder pane,
 * over the same search service. Edits restart a short timer that ends in checkForm, while
 * runSearch turns the active face into a request and hands it to startRequest. The session number
 * that comes back is kept in lastSession_, which progress, Cancel and the header action then work
 * on. updateModeButtons derives visibility and enabled states from the current fields, so it has
 * to follow changes to the mode, scope, time or session. OnCreate must run first, because until
 * then the widgets do not exist.
 */
#include "app/advancedsearch/CAdvancedSearchView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/advancedsearch/SearchProgressText.h"
#include "app/searchbuilder/CSearchBuilderPane.h"
#include "core/base/Format.h"
#include "core/time/LocalTime.h"
#include "search/drafts/DraftConversion.h"
#include "search/drafts/DraftTime.h"
#include "search/service/SearchService.h"
#include "ui/base/QtText.h"
#include "ui/icons/Glyph.h"
#include "ui/theme/Theme.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Unscaled height; OnCreate passes it through theme.scale before use.
constexpr int kStateHeight = 44;

// Current time moved to local time. When the conversion gives no value the unconverted time is
// returned instead, so callers always get a number.
std::int64_t searchFormNow() {
  const std::int64_t now = preciseNow();
  return fileTimeToLocal(now).value_or(now);
}

// A button's glyph as an icon in the theme's text colour.
QIcon formGlyphIcon(char16_t glyph) {
  const ui::Theme& theme = ui::currentTheme();
  const int side = theme.scale(16);
  QPixmap pixmap(side, side);
  // A new QPixmap has undefined contents, so it is cleared before the glyph is drawn over it.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  ui::drawGlyph(painter, QRect(0, 0, side, side), glyph, theme.text);
  return QIcon(pixmap);
}

// The parent owns the label. Plain text format keeps Qt from interpreting characters such as < as
// markup.
QLabel* makeFormLabel(const char16_t* text, QWidget* parent) {
  auto* label = new QLabel(ui::toQString(text), parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

CAdvancedSearchView::CAdvancedSearchView() = default;
CAdvancedSearchView::~CAdvancedSearchView() = default;

std::u16string CAdvancedSearchView::description() const {
  return u"Ask one question over several files, folders, archives or event logs: text, regular expressions, "
         u"field "
         u"conditions, a time range, a sequence in time. The results go to Search Results; Save keeps the "
         u"question "
         u"as a Saved Search.";
}

// Asks the hook on each call instead of keeping a pointer, so a changed workspace is picked up.
// Returns null when the hook is unset or there is no workspace; callers have to test for that.
SearchService* CAdvancedSearchView::service() const {
  Workspace* workspace = hooks.workspace ? hooks.workspace() : nullptr;
  return workspace != nullptr ? &workspace->searchService() : nullptr;
}

// Builds the controls on the first call only. Later calls ignore the parent argument and return
// the same widget.
QWidget* CAdvancedSearchView::createWindow(QWidget* parent) {
  if (!created_) {
    setParent(parent);
    OnCreate();
  }
  return this;
}

void CAdvancedSearchView::OnCreate() {
  // Set before anything else because applyTheme, updateModeButtons and setStateText, called at the
  // end of this method, do nothing while it is false.
  created_ = true;
  const ui::Theme& theme = ui::currentTheme();

  findLabel_ = makeFormLabel(u"Find", this);
  query_ = new QLineEdit(this);
  query_->setPlaceholderText(QStringLiteral(
      "Text, a regular expression or a field condition (level = ERROR) - empty: any text in the time range"));
  mode_ = new QComboBox(this);
  // The order of the entries must match the values of QueryMode, since form() casts the combo
  // index straight to that type.
  for (const char16_t* entry : {u"Text", u"Regular expression", u"Field condition"})
    mode_->addItem(ui::toQString(entry));
  matchCase_ = new QToolButton(this);
  matchCase_->setText(QStringLiteral("Aa"));
  matchCase_->setCheckable(true);
  matchCase_->setToolTip(QStringLiteral("Match case"));
  test_ = new QPushButton(QStringLiteral("Test..."), this);
  test_->setToolTip(QStringLiteral(
      "Test the regular expression on any text before searching - the Regular Expression Tester, with the "
      "search's own engine (one line at a time; the builder tests whole records)"));
  // Inside a dialog an auto-default button can take the Enter key; here Enter is handled by
  // keyPressEvent.
  test_->setAutoDefault(false);
  builderButton_ = new QPushButton(this);
  builderButton_->setAutoDefault(false);
  search_ = new QPushButton(QStringLiteral("Search"), this);
  search_->setToolTip(
      QStringLiteral("Search (Enter) - a new search session; the results appear in Search Results"));
  search_->setAutoDefault(false);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setToolTip(QStringLiteral("Cancel the running search (Esc) - the results found so far stay"));
  cancel_->setAutoDefault(false);

  inLabel_ = makeFormLabel(u"In", this);
  scope_ = new QComboBox(this);
  // Same rule as for the mode: the entry's position is its FormScope value, and updateModeButtons
  // rewrites the withinResults entry by that position.
  for (const char16_t* entry : {u"Current source", u"All open sources", u"Within the shown search results",
                                u"Folder contents", u"Folder file names"})
    scope_->addItem(ui::toQString(entry));
  scope_->setCurrentIndex(static_cast<int>(FormScope::openSources));
  folder_ = new QLineEdit(this);
  folder_->setPlaceholderText(QStringLiteral("Folder"));
  subfolders_ = new QToolButton(this);
  subfolders_->setText(QStringLiteral("Subfolders"));
  subfolders_->setCheckable(true);
  subfolders_->setChecked(true);
  subfolders_->setToolTip(QStringLiteral("Include subfolders"));
  timeLabel_ = makeFormLabel(u"Time", this);
  time_ = new QComboBox(this);
  // Positions are FormTime values, so inserting an entry means changing the enumeration at the
  // same place.
  for (const char16_t* entry :
       {u"Any time", u"Last 15 minutes", u"Last hour", u"Last 24 hours", u"Today", u"Between..."})
    time_->addItem(ui::toQString(entry));
  from_ = new QLineEdit(this);
  from_->setPlaceholderText(QStringLiteral("From (2026-10-06 10:00)"));
  toLabel_ = makeFormLabel(u"to", this);
  to_ = new QLineEdit(this);
  to_->setPlaceholderText(QStringLiteral("To (excluded)"));
  state_ = new QLabel(this);
  state_->setTextFormat(Qt::PlainText);
  state_->setWordWrap(true);
  state_->setMinimumHeight(theme.scale(kStateHeight));
  intro_ = makeFormLabel(
      u"Quick Search (Ctrl+F) finds text in one source. Advanced Search runs an investigation: several "
      u"sources, a time range [From, To) in local time, a field condition. Every search is kept in "
      u"Search Results - run it again or search within it.",
      this);
  intro_->setWordWrap(true);

  const int margin = theme.scale(8);
  const int gap = theme.scale(6);
  preset_ = new QComboBox(this);
  preset_->setMinimumWidth(theme.scale(110));
  preset_->setMaximumWidth(theme.scale(320));
  save_ = new QPushButton(QStringLiteral("Save"), this);
  save_->setToolTip(QStringLiteral("Save the current search (a new Saved Search when none is loaded)"));
  save_->setAutoDefault(false);
  presetMenu_ = new QPushButton(QStringLiteral("▾"), this);
  presetMenu_->setToolTip(
      QStringLiteral("Saved search actions: Save As, Revert, Rename, Duplicate, Delete, Import, Export"));
  presetMenu_->setAutoDefault(false);
  presetMenu_->setFixedWidth(theme.scale(28));
  reset_ = new QPushButton(QStringLiteral("Reset"), this);
  reset_->setToolTip(
      QStringLiteral("Reset: an empty search in the editor (no saved search is changed or deleted)"));
  reset_->setAutoDefault(false);

  auto* top = new QHBoxLayout;
  auto* presetLabel = makeFormLabel(u"Preset", this);
  presetLabel->setFixedWidth(theme.scale(50));
  top->addWidget(presetLabel);
  top->addWidget(preset_, 1);
  top->addWidget(save_);
  top->addWidget(presetMenu_);
  top->addWidget(reset_);
  top->addStretch(1);
  top->addWidget(builderButton_);
  top->addWidget(search_);
  top->addWidget(cancel_);
  auto* findRow = new QHBoxLayout;
  findLabel_->setFixedWidth(theme.scale(38));
  findRow->addWidget(findLabel_);
  findRow->addWidget(query_, 1);
  mode_->setFixedWidth(theme.scale(170));
  findRow->addWidget(mode_);
  findRow->addWidget(test_);
  findRow->addWidget(matchCase_);
  scope_->setFixedWidth(theme.scale(220));
  time_->setFixedWidth(theme.scale(150));
  timeLabel_->setFixedWidth(theme.scale(40));
  toLabel_->setFixedWidth(theme.scale(18));
  toLabel_->setAlignment(Qt::AlignCenter);
  // The third row's controls are placed by arrangeScopeRows: the Time and Between parts move to rows
  // of their own when the row is too narrow for them.
  scopeRows_ = {new QHBoxLayout, new QHBoxLayout, new QHBoxLayout};
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->setSpacing(gap);
  for (QHBoxLayout* row : {top, findRow, scopeRows_[0], scopeRows_[1], scopeRows_[2]}) {
    row->setSpacing(gap);
    layout->addLayout(row);
  }
  SearchBuilderHost host;
  // These callbacks look the hooks up when they are called, so a hook assigned after creation
  // still reaches the builder. An unset hook yields null or an empty string.
  host.workspace = [this] { return hooks.workspace ? hooks.workspace() : nullptr; };
  host.currentSourcePath = [this] {
    return hooks.currentSourcePath ? hooks.currentSourcePath() : std::u16string();
  };
  host.currentFolder = [this] { return hooks.currentFolder ? hooks.currentFolder() : std::u16string(); };
  // Goes through withinSession, so the builder sees a pinned session in preference to the one
  // shown.
  host.shownSession = [this] { return withinSession(); };
  // Copied here, unlike the callbacks above: this hook and runInBackground have to be set before
  // OnCreate to reach the builder. An unset chooseFolder leaves the host's own default in place.
  if (hooks.chooseFolder) host.chooseFolder = hooks.chooseFolder;
  host.changed = [this] { startCheck(); };
  host.showMessage = [this](const std::u16string& text) { setStateText(text, true); };
  host.runInBackground = hooks.runInBackground;
  builder_ = new CSearchBuilderPane(std::move(host), this);
  builder_->setVisible(false);
  layout->addWidget(builder_, 1);
  layout->addWidget(state_);
  layout->addWidget(intro_);
  // Must stay the last item of the layout, because updateModeButtons changes its stretch through
  // the index count() - 1.
  layout->addStretch(1);

  checkTimer_ = new QTimer(this);
  // With a single-shot timer each start() begins the delay again, so a burst of keystrokes leads
  // to one check, kCheckDelayMs after the last of them.
  checkTimer_->setSingleShot(true);
  checkTimer_->setInterval(kCheckDelayMs);
  QObject::connect(checkTimer_, &QTimer::timeout, this, [this] { checkForm(); });
  // textChanged also fires when code sets the text, so filling a field from a method schedules a
  // check unless the signal is blocked.
  for (QLineEdit* edit : {query_, folder_, from_, to_})
    QObject::connect(edit, &QLineEdit::textChanged, this, [this] { startCheck(); });
  QObject::connect(mode_, &QComboBox::currentIndexChanged, this, [this] {
    updateModeButtons();
    startCheck();
  });
  QObject::connect(matchCase_, &QToolButton::toggled, this, [this] { startCheck(); });
  QObject::connect(subfolders_, &QToolButton::toggled, this, [this] { startCheck(); });
  // activated fires for a user's choice but not for setCurrentIndex. Code that sets the scope or
  // time itself therefore has to call updateModeButtons on its own.
  QObject::connect(scope_, &QComboBox::activated, this, [this] { onScopeChosen(); });
  QObject::connect(time_, &QComboBox::activated, this, [this] { onTimeChosen(); });
  QObject::connect(search_, &QPushButton::clicked, this, [this] { runSearch(); });
  QObject::connect(test_, &QPushButton::clicked, this, [this] { testPattern(); });
  QObject::connect(builderButton_, &QPushButton::clicked, this, [this] {
    if (builderMode_)
      leaveBuilder();
    else
      enterBuilder();
  });
  QObject::connect(cancel_, &QPushButton::clicked, this, [this] { cancelSearch(); });
  QObject::connect(preset_, &QComboBox::activated, this, [this] { onPresetChosen(); });
  QObject::connect(save_, &QPushButton::clicked, this, [this] { saveCurrent(); });
  QObject::connect(presetMenu_, &QPushButton::clicked, this, [this] { showSavedSearchMenu(); });
  QObject::connect(reset_, &QPushButton::clicked, this, [this] { resetSearch(); });

  applyTheme();
  fillSavedSearchCombo();
  updateModeButtons();
  setStateText({}, false);
}

std::vector<HeaderAction> CAdvancedSearchView::headerActions() const {
  HeaderAction show;
  show.id = kActionShowResults;
  show.glyph = 0xE773;
  show.tooltip = u"Show Search Results";
  show.enabled = lastSession_ != 0;
  return {show};
}

void CAdvancedSearchView::runHeaderAction(std::int32_t id) {
  // Tests lastSession_ again rather than relying on the action's enabled flag, which was computed
  // when headerActions was called.
  if (id == kActionShowResults && lastSession_ != 0 && hooks.showSession) hooks.showSession(lastSession_);
}

// Also called by setStateText after each change of the state text, so it must stay cheap to
// repeat; applyButtonCaptions skips its work when nothing changed.
void CAdvancedSearchView::applyTheme() {
  if (!created_) return;
  const ui::Theme& theme = ui::currentTheme();
  // Fonts are set before applyButtonCaptions runs below, since that method measures captions with
  // the font of save_. The builder's inner widgets are not direct children and are left to its own
  // applyTheme.
  if (theme.uiFont)
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setFont(*theme.uiFont);
  QPalette statePalette = state_->palette();
  statePalette.setColor(QPalette::WindowText, stateError_ ? theme.error : theme.text);
  state_->setPalette(statePalette);
  QPalette introPalette = intro_->palette();
  introPalette.setColor(QPalette::WindowText, theme.textMuted);
  intro_->setPalette(introPalette);
  builder_->applyTheme();
  applyButtonCaptions();
  update();
}

void CAdvancedSearchView::focus() {
  if (query_ == nullptr) return;
  if (builderMode_) {
    builder_->focusFirstCondition();
    return;
  }
  query_->setFocus(Qt::OtherFocusReason);
  query_->selectAll();
}

// Takes a snapshot of the simple form's widgets, hidden ones included. Before creation it returns
// a default form.
SearchForm CAdvancedSearchView::form() const {
  SearchForm form;
  if (!created_) return form;
  form.query = ui::fromQString(query_->text());
  // currentIndex() is -1 when nothing is selected; max turns that into 0, the first entry, so the
  // cast does not produce a value outside the enumeration.
  form.mode = static_cast<QueryMode>(std::max(0, mode_->currentIndex()));
  form.matchCase = matchCase_->isChecked();
  form.scope = static_cast<FormScope>(std::max(0, scope_->currentIndex()));
  form.folder = ui::fromQString(folder_->text());
  form.subfolders = subfolders_->isChecked();
  form.time = static_cast<FormTime>(std::max(0, time_->currentIndex()));
  form.from = ui::fromQString(from_->text());
  form.to = ui::fromQString(to_->text());
  return form;
}

// Gathers what a form's meaning depends on besides its fields: the current source, the session to
// search within and the local clock. runSearch passes it to requestOfForm next to the form.
FormContext CAdvancedSearchView::formContext() const {
  FormContext context;
  context.currentSource = hooks.currentSourcePath ? hooks.currentSourcePath() : std::u16string();
  context.withinSession = withinSession();
  context.localNow = searchFormNow();
  context.today = localToday();
  return context;
}

// A session pinned by searchWithin wins over the one on show: pinned 7 and shown 9 gives 7. Zero
// means there is no session.
std::uint64_t CAdvancedSearchView::withinSession() const {
  if (pinnedSession_ != 0) return pinnedSession_;
  return hooks.shownSession ? hooks.shownSession() : 0;
}

// Errors are repeated in the tooltip, so a message too long for the label can still be read there.
// stateError_ is stored first because applyTheme picks the text colour from it.
void CAdvancedSearchView::setStateText(const std::u16string& text, bool error) {
  if (!created_) return;
  stateError_ = error;
  state_->setText(ui::toQString(text));
  state_->setToolTip(error ? ui::toQString(text) : QString());
  applyTheme();
}

void CAdvancedSearchView::focusControl(FormControl control) {
  switch (control) {
    case FormControl::query:
      query_->setFocus(Qt::OtherFocusReason);
      break;
    case FormControl::scope:
      scope_->setFocus(Qt::OtherFocusReason);
      break;
    case FormControl::from:
      from_->setFocus(Qt::OtherFocusReason);
      break;
    case FormControl::to:
      to_->setFocus(Qt::OtherFocusReason);
      break;
  }
}

void CAdvancedSearchView::runSearch() {
  if (service() == nullptr || !created_) return;
  // The search checks the whole form now; a check still pending from the last keystroke sees only the
  // query and would empty the refusal this run shows.
  if (checkPending()) {
    checkTimer_->stop();
    // The stopped timer would have ended in checkForm, which refreshes the dirty mark, so that
    // part is done here instead.
    refreshDirtyMark();
  }
  if (builderMode_) {
    // The result holds either a finished definition or the problem that prevented it. A problem
    // stops the run, shows its message and moves the focus to the place concerned.
    std::variant<SearchDefinition, DefinitionProblem> made = definitionOf(builder_->draft(), localToday());
    if (const auto* problem = std::get_if<DefinitionProblem>(&made)) {
      // While this flag is set progressText stays silent, so the progress of an earlier session
      // does not overwrite the refusal.
      checkProblem_ = true;
      setStateText(problem->message, true);
      builder_->focusProblem(*problem);
      return;
    }
    SearchRequest request;
    request.definition = std::get<SearchDefinition>(std::move(made));
    startRequest(std::move(request), true);
    return;
  }
  std::variant<SearchRequest, FormProblem> made = requestOfForm(form(), formContext());
  if (const auto* problem = std::get_if<FormProblem>(&made)) {
    checkProblem_ = true;
    setStateText(problem->text, true);
    focusControl(problem->control);
    return;
  }
  // A query the matcher refuses is told before anything starts.
  if (const Checked<void> query = checkFormQuery(form()); !query) {
    checkProblem_ = true;
    setStateText(query.problem(), true);
    focusControl(FormControl::query);
    return;
  }
  startRequest(std::get<SearchRequest>(std::move(made)), false);
}

// The one start of a search, from the simple form and from the builder alike.
void CAdvancedSearchView::startRequest(SearchRequest request, bool builder) {
  // Looked up again although runSearch has tested it, since each lookup goes through the hook and
  // may give null.
  SearchService* searches = service();
  if (searches == nullptr) return;
  // A run names the bound saved search only while the editor shows it unchanged.
  if (const SavedSearch* bound = binding_ ? binding_->bound() : nullptr; bound != nullptr && !dirty()) {
    // The version is stored beside the id, so the request records which state of the saved search
    // it ran.
    request.savedSearchId = bound->id;
    request.savedSearchVersion = bound->version;
  }
  const SearchService::Started started = searches->startRequest(std::move(request));
  // Session 0 means the service did not start the search. lastSession_ keeps its old value, so
  // Cancel and Show Search Results still refer to the previous session.
  if (started.session == 0) {
    setStateText(started.message, true);
    if (!builder) query_->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Has to be stored before updateModeButtons below, which enables Cancel by looking up this
  // session.
  lastSession_ = started.session;
  checkProblem_ = false;
  setStateText(qv::format(u"Search #{} started - results in Search Results.", started.session), false);
  updateModeButtons();
  if (hooks.showSession) hooks.showSession(started.session);
}

// Asks the service to stop the last started session; the button's state changes later, when
// updateModeButtons finds the session no longer running.
void CAdvancedSearchView::cancelSearch() {
  SearchService* searches = service();
  if (searches != nullptr && lastSession_ != 0) searches->cancelSearch(lastSession_);
}

// Copies the last session's progress into the state text. It gives way to a shown problem and
// leaves the text alone when the service has no summary for the session.
void CAdvancedSearchView::progressText() {
  SearchService* searches = service();
  if (searches == nullptr || lastSession_ == 0 || !created_ || checkProblem_) return;
  const std::optional<SessionSummary> summary = searches->summaryText(lastSession_);
  if (!summary) return;
  const ProgressLine line = progressLineOf(*summary);
  setStateText(line.text, line.error);
  // Switches Cancel off once the session has stopped running.
  updateModeButtons();
}

// Computes everything from builderMode_, the form and the session, keeping no memory of the
// previous state, so it can be called repeatedly and after any change.
void CAdvancedSearchView::updateModeButtons() {
  if (!created_) return;
  const SearchForm now = form();
  const bool simple = !builderMode_;
  for (QWidget* control : std::initializer_list<QWidget*>{findLabel_, query_, mode_, matchCase_, test_,
                                                          inLabel_, scope_, timeLabel_, time_, intro_})
    control->setVisible(simple);
  builder_->setVisible(builderMode_);
  // The builder takes every pixel between the top row and the state text; the simple form's rows keep
  // their heights and the room left over stays below them.
  if (auto* rows = qobject_cast<QBoxLayout*>(layout()); rows != nullptr && rows->count() > 0)
    rows->setStretch(rows->count() - 1, builderMode_ ? 0 : 1);
  applyButtonCaptions();
  builderButton_->setToolTip(
      builderMode_
          ? QStringLiteral("Back to the simple form - asks first when the builder holds unsaved work the "
                           "simple form cannot show")
          : QStringLiteral("Builder: several sources (folders with file masks and formats, earlier "
                           "results) and ALL / ANY groups of conditions"));
  // In builder mode this is false whatever the hidden scope combo says, which keeps the folder
  // controls hidden there.
  const bool folderScope =
      simple && (now.scope == FormScope::folderContents || now.scope == FormScope::folderNames);
  const bool fileNames = now.scope == FormScope::folderNames;
  folder_->setVisible(folderScope);
  subfolders_->setVisible(folderScope);
  test_->setEnabled(now.mode == QueryMode::regex && !fileNames);
  // Suggests the current folder only while the field is empty, so typed text is kept. A field that
  // has been emptied is filled again on the next call with a folder scope.
  if (folderScope && folder_->text().isEmpty() && hooks.currentFolder) {
    // Without the blocker setText would emit textChanged and schedule a check that no user edit
    // asked for.
    const QSignalBlocker quiet(folder_);
    folder_->setText(ui::toQString(hooks.currentFolder()));
  }
  // The folder-names scope switches off query mode, case and time range together; the controls
  // keep their values for when another scope is chosen.
  mode_->setEnabled(!fileNames);
  matchCase_->setEnabled(!fileNames);
  time_->setEnabled(!fileNames);
  const bool between = simple && !fileNames && now.time == FormTime::between;
  from_->setVisible(between);
  toLabel_->setVisible(between);
  to_->setVisible(between);
  const std::uint64_t within = withinSession();
  // The entry names its session while it is the chosen scope, for example "Within search #7", and
  // goes back to the general wording otherwise or when there is no session.
  scope_->setItemText(static_cast<int>(FormScope::withinResults),
                      now.scope == FormScope::withinResults && within != 0
                          ? ui::toQString(qv::format(u"Within search #{}", within))
                          : QStringLiteral("Within the shown search results"));
  const SearchService* searches = service();
  // Stays null without a service, without a started session or when the session is not found;
  // Cancel is disabled in all three cases.
  const std::shared_ptr<SearchSession> last =
      searches != nullptr && lastSession_ != 0 ? searches->findSession(lastSession_) : nullptr;
  cancel_->setEnabled(last != nullptr && last->isRunning());
  // Comes last because the row arrangement depends on whether folder_ has just been hidden or
  // shown.
  arrangeScopeRows();
}

// Decides whether the top row has room for captions or shows icons alone, and redraws the icons
// when the text colour changes. It depends on the width, the builder mode and the font, so it runs
// from resizeEvent, applyTheme and updateModeButtons.
void CAdvancedSearchView::applyButtonCaptions() {
  if (!created_) return;
  struct Caption {
    QPushButton* button;
    char16_t glyph;
    const char16_t* text;
  };
  const Caption captions[] = {
      {save_, ui::kGlyphSave, u"Save"},
      {reset_, ui::kGlyphUndo, u"Reset"},
      {builderButton_, builderMode_ ? ui::kGlyphBack : ui::kGlyphFilter,
       builderMode_ ? u"Simple form" : u"Builder"},
      {search_, ui::kGlyphSearch, u"Search"},
      {cancel_, ui::kGlyphStop, u"Cancel"},
  };
  // Their widths with captions, eight gaps, two margins, the arrow, the Preset label and 150 to spare.
  const ui::Theme& theme = ui::currentTheme();
  const QFontMetrics metrics(save_->font());
  // With a scale of one the fixed part is 48 + 16 + 28 + 50 + 150 = 292. Each of the five buttons
  // then adds its text width plus 38 for the icon, the space beside it and padding, so the limit
  // is 482 plus the text widths.
  int needed = 8 * theme.scale(6) + 2 * theme.scale(8) + theme.scale(28) + theme.scale(50) + theme.scale(150);
  for (const Caption& caption : captions)
    needed += metrics.horizontalAdvance(ui::toQString(caption.text)) + theme.scale(16 + 6 + 16);
  const bool compact = width() < needed;
  // Packs both choices into one number: 1 for captions, 2 for icons alone, and 4 more in builder
  // mode. The compact builder is 6.
  const int shown = (compact ? 2 : 1) + (builderMode_ ? 4 : 0);
  // Nothing visible would change, so the icons are not drawn again on each resize or state text.
  // The colour is part of the test because the glyphs are painted in it.
  if (shown == captionsShown_ && theme.text.rgba() == captionsInk_) return;
  captionsShown_ = shown;
  captionsInk_ = theme.text.rgba();
  compact_ = compact;
  for (const Caption& caption : captions) {
    caption.button->setIcon(formGlyphIcon(caption.glyph));
    caption.button->setText(compact_ ? QString() : ui::toQString(caption.text));
  }
  // The drawn chevron replaces the arrow character that OnCreate gave the button.
  presetMenu_->setText(QString());
  presetMenu_->setIcon(formGlyphIcon(ui::kGlyphChevronDown));
  subfolders_->setIcon(formGlyphIcon(ui::kGlyphSubfolders));
}

void CAdvancedSearchView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyButtonCaptions();
  arrangeScopeRows();
}

// Spreads the scope, time and Between controls over up to three rows according to the width, and
// sizes the folder, From and To fields. Widths are updated on each call; the layouts are rebuilt
// only when the placement changes.
void CAdvancedSearchView::arrangeScopeRows() {
  if (!created_) return;
  const ui::Theme& theme = ui::currentTheme();
  const int gap = theme.scale(6);
  const int room = width() - 2 * theme.scale(8);
  int used = inLabel_->sizeHint().width() + gap + scope_->width();
  // isHidden tells whether the control itself was hidden; isVisible would also be false while the
  // whole view is not yet on screen.
  if (!folder_->isHidden()) {
    const int beside = subfolders_->sizeHint().width();
    // The folder field gets a third of what is left, within limits. At a scale of one, with room
    // 1000, used 300 and a 90 wide button, (1000 - 300 - 12 - 90) / 3 gives 199, inside 160 to
    // 420.
    const int folderWidth =
        std::clamp((room - used - 2 * gap - beside) / 3, theme.scale(160), theme.scale(420));
    folder_->setFixedWidth(folderWidth);
    used += gap + folderWidth + gap + beside;
  }
  // The 40 and 150 repeat the fixed widths OnCreate gives timeLabel_ and time_, and the 18 below
  // repeats that of toLabel_; they have to change together.
  const int timeWidth = theme.scale(40) + gap + theme.scale(150);
  const bool timeWraps = used + gap + timeWidth > room;
  const int timeRowUsed = timeWraps ? timeWidth : used + gap + timeWidth;
  // At a scale of one, room 700 and used 300 put the end of the time part at 300 + 6 + 196 = 502,
  // so it stays on the first row. That leaves 700 - 502 - 6 = 192, less than 250, so the Between
  // fields wrap.
  const bool betweenWraps = room - timeRowUsed - gap < theme.scale(250);
  const int betweenRoom = (betweenWraps ? room : room - timeRowUsed - gap) - theme.scale(18) - 2 * gap;
  // In the same case a whole row leaves 700 - 18 - 12 = 670; half of that is 335, which the upper
  // limit cuts to 170.
  const int fieldWidth = std::clamp(betweenRoom / 2, theme.scale(110), theme.scale(170));
  from_->setFixedWidth(fieldWidth);
  to_->setFixedWidth(fieldWidth);
  // Bit 1 stands for a wrapped time part and bit 2 for wrapped Between fields, so the case above
  // gives 2 and the value ranges from 0 to 3.
  const int placement = (timeWraps ? 1 : 0) | (betweenWraps ? 2 : 0);
  if (placement == scopePlacement_) return;
  scopePlacement_ = placement;
  // takeAt hands the layout item to the caller, who must delete it. The widgets themselves belong
  // to the view and survive, ready to be added again.
  for (QHBoxLayout* row : scopeRows_)
    while (QLayoutItem* item = row->takeAt(0)) delete item;
  QHBoxLayout* timeRow = scopeRows_[timeWraps ? 1 : 0];
  // Unless they wrap themselves, the Between fields follow the time part to whichever row it is
  // on.
  QHBoxLayout* betweenRow = betweenWraps ? scopeRows_[2] : timeRow;
  for (QWidget* control : std::initializer_list<QWidget*>{inLabel_, scope_, folder_, subfolders_})
    scopeRows_[0]->addWidget(control);
  timeRow->addWidget(timeLabel_);
  timeRow->addWidget(time_);
  betweenRow->addWidget(from_);
  betweenRow->addWidget(toLabel_);
  betweenRow->addWidget(to_);
  // The stretch keeps the controls at the left. It is removed with the other items at the next
  // rebuild, so stretches do not pile up.
  for (QHBoxLayout* row : scopeRows_) row->addStretch(1);
}

void CAdvancedSearchView::onScopeChosen() {
  // Choosing another scope drops the pinned session, so a later return to withinResults follows
  // the session on show. Choosing withinResults again keeps the pin.
  if (scope_->currentIndex() != static_cast<int>(FormScope::withinResults)) pinnedSession_ = 0;
  updateModeButtons();
  startCheck();
}

void CAdvancedSearchView::onTimeChosen() {
  // A start time is filled in only when From is empty, so switching away from Between and back
  // keeps what was typed.
  if (time_->currentIndex() == static_cast<int>(FormTime::between) && from_->text().isEmpty()) {
    from_->setText(ui::toQString(defaultBetweenFrom(searchFormNow())));
    // Makes from_ visible before it is given the focus.
    updateModeButtons();
    from_->setFocus(Qt::OtherFocusReason);
  } else {
    updateModeButtons();
  }
  startCheck();
}

bool CAdvancedSearchView::checkPending() const {
  return checkTimer_ != nullptr && checkTimer_->isActive();
}

// Starting an active timer restarts its delay. Before creation there is no timer and the call has
// no effect.
void CAdvancedSearchView::startCheck() {
  if (checkTimer_ != nullptr) checkTimer_->start();
}

// In simple mode only the query is checked here; problems with the folder or the times come up
// when runSearch builds the request. Builder mode checks the whole draft.
void CAdvancedSearchView::checkForm() {
  checkTimer_->stop();
  std::optional<std::u16string> problem;
  if (builderMode_) {
    const std::variant<SearchDefinition, DefinitionProblem> made =
        definitionOf(builder_->draft(), localToday());
    if (const auto* found = std::get_if<DefinitionProblem>(&made)) problem = found->message;
  } else if (const Checked<void> query = checkFormQuery(form()); !query) {
    problem = query.problem();
  }
  if (problem) {
    checkProblem_ = true;
    setStateText(*problem, true);
  } else if (checkProblem_) {
    // The text is cleared only if it showed a problem, so a valid edit does not wipe out a started
    // or progress message.
    checkProblem_ = false;
    setStateText({}, false);
  }
  refreshDirtyMark();
}

void CAdvancedSearchView::searchFolder(const std::u16string& folder, bool contents,
                                       const std::u16string& query, bool subfolders) {
  if (!created_) return;
  // Cleared first, because updateModeButtons, runSearch and focus below all branch on it.
  builderMode_ = false;
  fromElsewhere_ = false;
  checkProblem_ = false;
  if (binding_) binding_->unbind();
  fillSavedSearchCombo();
  scope_->setCurrentIndex(static_cast<int>(contents ? FormScope::folderContents : FormScope::folderNames));
  pinnedSession_ = 0;
  // An empty folder argument leaves the field as it is; if that is blank too, updateModeButtons
  // fills in the current folder.
  if (!folder.empty()) folder_->setText(ui::toQString(folder));
  // A false argument does not switch the option off, it leaves the user's setting.
  if (subfolders) subfolders_->setChecked(true);
  updateModeButtons();
  if (!query.empty()) {
    // Setting a new text schedules a check through textChanged; runSearch stops it again before it
    // can fire.
    query_->setText(ui::toQString(query));
    runSearch();
  } else {
    focus();
  }
}

// Prepares a builder draft with the archive as its one source and waits for a condition, starting
// nothing. An empty archive path is ignored, and an empty entry changes the hint from one entry to
// the archive's entries.
void CAdvancedSearchView::searchArchive(const std::u16string& archive, const std::u16string& entryMasks,
                                        const std::u16string& entry) {
  if (!created_ || archive.empty()) return;
  SearchSource source;
  source.kind = SourceKind::archive;
  source.path = archive;
  source.entry = entry;
  source.include = entryMasks;
  searchOneSource(std::move(source),
                  entry.empty() ? u"Add a condition and run: the archive's entries are searched together, "
                                  u"each where it lies, nothing unpacked."
                                : u"Add a condition and run: this entry is searched where it lies, nothing "
                                  u"unpacked.");
}

// Works like searchArchive for a log and its rotated files: the pattern travels in the source's
// series field, and an empty log path is ignored.
void CAdvancedSearchView::searchLogHistory(const std::u16string& logPath,
                                           const std::u16string& rotationPattern) {
  if (!created_ || logPath.empty()) return;
  SearchSource source;
  source.kind = SourceKind::history;
  source.path = logPath;
  source.series = rotationPattern;
  searchOneSource(std::move(source),
                  u"Add a condition and run: the log's current and previous generations, compressed ones "
                  u"too, are searched as one source.");
}

// Shared last step of searchArchive and searchLogHistory. It drops the pin and the saved search
// binding, replaces the draft with one holding just this source, and sets the hint after entering
// the builder so that the hint is the text left showing.
void CAdvancedSearchView::searchOneSource(SearchSource source, std::u16string_view hint) {
  pinnedSession_ = 0;
  if (binding_) binding_->unbind();
  SearchDraft draft;
  draft.sources.push_back(std::move(source));
  enterBuilder(std::move(draft));
  fillSavedSearchCombo();
  setStateText(std::u16string(hint), false);
  focus();
}

// Narrows the current question to one session's results: conditions or query stay, the sources are
// replaced. The pin keeps the target fixed even when other results are shown later.
void CAdvancedSearchView::searchWithin(std::uint64_t session) {
  if (!created_) return;
  pinnedSession_ = session;
  if (binding_) binding_->unbind();
  if (builderMode_) {
    SearchDraft draft = builder_->draft();
    SearchSource results;
    results.kind = SourceKind::session;
    results.session = session;
    draft.sources = {results};
    // Steps can carry sources of their own; they are cleared so that none still refers to the list
    // just replaced.
    for (DraftStep& step : draft.steps) step.sources.clear();
    fromElsewhere_ = true;
    builder_->setDraft(std::move(draft));
    fillSavedSearchCombo();
    checkProblem_ = false;
    setStateText(
        qv::format(u"Search within the results of #{}: only its results are checked again.", session), false);
    builder_->focusFirstCondition();
    return;
  }
  scope_->setCurrentIndex(static_cast<int>(FormScope::withinResults));
  fillSavedSearchCombo();
  checkProblem_ = false;
  // Needs the pin and the scope index set above, since it writes the session number into the scope
  // entry.
  updateModeButtons();
  setStateText(
      qv::format(u"Search within the results of #{}: only its results are checked again (and the time "
                 u"range, if set).",
                 session),
      false);
  focus();
}

void CAdvancedSearchView::keyPressEvent(QKeyEvent* event) {
  // Shift is not tested, so Shift+Enter also searches; with Ctrl or Alt the key goes on to the
  // base class.
  const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    // A focused button is pressed rather than the search run.
    if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        button != nullptr && isAncestorOf(button)) {
      // click() has no effect on a disabled button, yet the key still counts as handled and no
      // search starts.
      button->click();
    } else {
      runSearch();
    }
    event->accept();
    return;
  }
  // Escape is taken only while a search can be cancelled. Otherwise it reaches
  // QWidget::keyPressEvent, which ignores it so that a parent widget may act on it.
  if (plain && event->key() == Qt::Key_Escape && cancel_ != nullptr && cancel_->isEnabled()) {
    cancelSearch();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace qv::app
