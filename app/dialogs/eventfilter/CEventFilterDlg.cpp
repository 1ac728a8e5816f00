/*
 * Lets the user build an event filter from levels, providers, IDs and a text, or from a query of
 * their own. Each change reads all the fields again, builds the query and shows either that query
 * or the first problem. Two flags keep the dialog's own writes to the controls from being taken
 * for user input. The result is replaced only when OK finds no error, so Cancel leaves the
 * caller's filter as it was.
 */
#include "app/dialogs/eventfilter/CEventFilterDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <cstdint>

#include "eventlog/filter/EventFilterText.h"
#include "eventlog/filter/EventXPath.h"
#include "eventlog/history/EventSourceNames.h"
#include "ui/base/QtText.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/TextRole.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// The size is given in dialog units and turned into pixels from the font, so the window grows with
// the text.
constexpr int kFilterDialogUnitsWide = 300;
constexpr int kFilterDialogUnitsHigh = 264;
constexpr int kFilterDialogPoints = 9;
constexpr int kEventFilterProviderLimit = 4'096;
constexpr int kEventFilterIdsLimit = 512;
constexpr int kEventFilterTextLimit = 256;
constexpr int kEventFilterQueryLimit = static_cast<int>(kMaxEventXPathLength);
// Limits the drop-down list only; a provider beyond it can still be typed.
constexpr int kEventFilterListedProviders = 1'000;
constexpr int kEventFilterQueryLines = 4;

// The level boxes in order, with the bits each stands for: Information includes LogAlways (level 0).
constexpr std::array<std::uint32_t, 5> kEventFilterLevelBits = {
    kEventLevelCritical, kEventLevelError, kEventLevelWarning, kEventLevelInformation, kEventLevelVerbose};
// Parallel to the level bits and the boxes' object names: index i means the same level in each, so
// a reordering must change them together.
constexpr std::array<const char*, 5> kEventFilterLevelTexts = {"&Critical", "&Error", "&Warning",
                                                               "I&nformation", "&Verbose"};

constexpr std::u16string_view kEventFilterTextHint =
    u"The log's reader filters the rest; the text is matched by Varnek as the events are read (their "
    u"messages are "
    u"formatted for it - slower on a big log).";
constexpr std::u16string_view kEventFilterNoneHint = u"No filter: every event.";

// What the fields say: the filter, or the first problem and the control it belongs to.
struct EventFilterReading {
  EventFilter filter;
  std::u16string error;
  // Set even when there is no problem, so it has a meaning only together with a non-empty error.
  QWidget* errorControl = nullptr;
};

// True for an empty text as well as for one of spaces and tabs.
bool eventIdsAreBlank(std::u16string_view text) {
  return text.find_first_not_of(u" \t") == std::u16string_view::npos;
}

class CEventFilterDlg : public QDialog {
 public:
  CEventFilterDlg(QWidget* owner, const EventLogSource& source, EventFilter initial,
                  const std::vector<std::u16string>& providers)
      : QDialog(owner), filter_(std::move(initial)), source_(source) {
    OnInitDialog(providers);
    ui::prepareDialog(this, true);
  }

  const EventFilter& filter() const { return filter_; }

 private:
  void OnInitDialog(const std::vector<std::u16string>& providers) {
    buildControls();
    sourceLabel_->setText(
        ui::toQString(eventLogSourceTitle(source_) + u"  \u00b7  " + eventComputerName(source_)));
    ui::setTextRole(sourceLabel_, ui::TextRole::Text);

    int listed = 0;
    for (const std::u16string& name : providers) {
      if (name.empty()) continue;
      // Exactly 1,000 names are added before the next one ends the loop; empty names were skipped
      // above and do not count.
      if (listed++ == kEventFilterListedProviders) break;
      providerBox_->addItem(ui::toQString(name));
    }
    // Must come before fill, which decides from this text, not from the filter it is given,
    // whether Advanced is checked.
    if (!filter_.xpath.empty()) userXPath_ = filter_.xpath;
    fill(filter_);
    if (advancedBox_->isChecked()) {
      queryBox_->setFocus();
    } else {
      levelBoxes_[0]->setFocus();
    }
  }

  void buildControls() {
    setWindowTitle(QStringLiteral("Filter Events"));
    // The font is set before the controls are made, because the heights of the query box and the
    // message line are measured from it.
    QFont dialogFont = font();
    dialogFont.setPointSize(kFilterDialogPoints);
    setFont(dialogFont);
    auto* layout = new QVBoxLayout(this);

    sourceLabel_ = new QLabel(this);
    sourceLabel_->setObjectName(kEventFilterSourceName);
    layout->addWidget(sourceLabel_);

    layout->addWidget(new QLabel(QStringLiteral("Levels (none checked: every level):"), this));
    auto* levelRow = new QHBoxLayout;
    for (std::size_t i = 0; i < levelBoxes_.size(); ++i) {
      levelBoxes_[i] = new QCheckBox(QString::fromLatin1(kEventFilterLevelTexts[i]), this);
      levelBoxes_[i]->setObjectName(kEventFilterLevelNames[i]);
      connect(levelBoxes_[i], &QCheckBox::toggled, this, [this] { changed(); });
      levelRow->addWidget(levelBoxes_[i]);
    }
    levelRow->addStretch();
    layout->addLayout(levelRow);

    providerBox_ = new QComboBox(this);
    providerBox_->setObjectName(kEventFilterProviderName);
    providerBox_->setEditable(true);
    // Typed text must not join the list of known providers when Enter is pressed.
    providerBox_->setInsertPolicy(QComboBox::NoInsert);
    providerBox_->lineEdit()->setMaxLength(kEventFilterProviderLimit);
    connect(providerBox_, &QComboBox::editTextChanged, this, [this] { changed(); });
    connect(providerBox_, &QComboBox::activated, this, [this](int index) { providerPicked(index); });
    addLabelled(layout, "&Provider (several: separate them with ;):", providerBox_);

    idsBox_ = new QLineEdit(this);
    idsBox_->setObjectName(kEventFilterIdsName);
    idsBox_->setMaxLength(kEventFilterIdsLimit);
    connect(idsBox_, &QLineEdit::textChanged, this, [this] { changed(); });
    addLabelled(layout, "Event &IDs (7031, 7034-7036; a leading - excludes: -1000):", idsBox_);

    textBox_ = new QLineEdit(this);
    textBox_->setObjectName(kEventFilterTextName);
    textBox_->setMaxLength(kEventFilterTextLimit);
    connect(textBox_, &QLineEdit::textChanged, this, [this] { changed(); });
    addLabelled(layout, "&Text in the message, provider or event ID:", textBox_);

    advancedBox_ = new QCheckBox(
        QStringLiteral("&Advanced: my own Event Log XPath query instead of levels, providers and IDs"), this);
    advancedBox_->setObjectName(kEventFilterAdvancedName);
    connect(advancedBox_, &QCheckBox::toggled, this, [this](bool on) { advancedToggled(on); });
    layout->addWidget(advancedBox_);

    queryCaption_ = new QLabel(this);
    queryCaption_->setObjectName(kEventFilterQueryCaptionName);
    queryBox_ = new QPlainTextEdit(this);
    queryBox_->setObjectName(kEventFilterQueryName);
    // Room for four lines plus frame and margins: with a line spacing of 15, a frame of 1 and a
    // margin of 4, the height is 60 + 2 + 8 = 70 pixels.
    queryBox_->setFixedHeight(queryBox_->fontMetrics().lineSpacing() * kEventFilterQueryLines +
                              2 * queryBox_->frameWidth() +
                              static_cast<int>(queryBox_->document()->documentMargin() * 2));
    // A query is one long line: it wraps anywhere rather than scrolling sideways.
    queryBox_->setWordWrapMode(QTextOption::WrapAnywhere);
    queryBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    queryCaption_->setBuddy(queryBox_);
    connect(queryBox_, &QPlainTextEdit::textChanged, this, [this] { queryTyped(); });
    layout->addWidget(queryCaption_);
    layout->addWidget(queryBox_);

    messageLine_ = new QLabel(this);
    messageLine_->setObjectName(kEventFilterMessageName);
    messageLine_->setWordWrap(true);
    messageLine_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for two lines is kept even when the message is empty, so the layout moves less as hints
    // and errors come and go.
    messageLine_->setMinimumHeight(messageLine_->fontMetrics().lineSpacing() * 2);
    layout->addWidget(messageLine_);
    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(QStringLiteral("C&lear"), this);
    clear->setObjectName(kEventFilterClearName);
    clear->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, this, [this] { clearFields(); });
    buttons->addWidget(clear);
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { onOk(); });
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Dialog units: a quarter of the average character width across, an eighth of its height down.
    const QFontMetrics metrics(dialogFont);
    // With an average character width of 7 and a height of 16, this gives 300 * 7 / 4 = 525 by 264
    // * 16 / 8 = 528 pixels.
    resize(kFilterDialogUnitsWide * metrics.averageCharWidth() / 4,
           kFilterDialogUnitsHigh * metrics.height() / 8);
  }

  void addLabelled(QVBoxLayout* layout, const char* text, QWidget* control) {
    auto* label = new QLabel(QString::fromLatin1(text), this);
    // The buddy makes the letter marked with & in the label move the focus to the control.
    label->setBuddy(control);
    layout->addWidget(label);
    layout->addWidget(control);
  }

  // Writes a filter into the controls. Each setter would report a change and read fields that are
  // only half filled, so the flag holds those reports back and one update follows at the end.
  void fill(const EventFilter& filter) {
    filling_ = true;
    for (std::size_t i = 0; i < levelBoxes_.size(); ++i) {
      // One shared bit is enough to check a box, because a box may stand for more than one level.
      // A mask of 0 leaves all the boxes unchecked.
      levelBoxes_[i]->setChecked((filter.levels & kEventFilterLevelBits[i]) != 0);
    }
    providerBox_->setEditText(ui::toQString(joinProviders(filter.providers)));
    idsBox_->setText(ui::toQString(filter.eventIds));
    textBox_->setText(ui::toQString(filter.text));
    advancedBox_->setChecked(!userXPath_.empty());
    if (!userXPath_.empty()) setQueryText(userXPath_);
    filling_ = false;
    updatePreview(std::nullopt);
  }

  // Turns the fields into a filter and tries to build its query. The text is read in both modes,
  // while levels, providers and IDs are read only without Advanced. It also refreshes
  // lastGenerated_, so it is more than a plain getter.
  EventFilterReading readFilter(const std::optional<std::u16string>& pickedProvider) {
    EventFilterReading reading;
    EventFilter& filter = reading.filter;
    filter.text = ui::fromQString(textBox_->text());
    const bool advanced = advancedBox_->isChecked();
    if (advanced) {
      filter.xpath = ui::fromQString(queryBox_->toPlainText());
      reading.errorControl = queryBox_;
    } else {
      for (std::size_t i = 0; i < levelBoxes_.size(); ++i) {
        if (levelBoxes_[i]->isChecked()) filter.levels |= kEventFilterLevelBits[i];
      }
      // Every level checked and none checked mean the same, so both are stored as 0.
      if (filter.levels == kEventLevelsAll) filter.levels = 0;
      const std::u16string providerText =
          pickedProvider ? *pickedProvider : ui::fromQString(providerBox_->currentText());
      // Providers are checked before the query is built, so with mistakes in both boxes the
      // provider problem is shown first.
      Checked<std::vector<std::u16string>> names = parseEventProviders(providerText);
      if (!names) {
        reading.error = names.problem();
        reading.errorControl = providerBox_;
        return reading;
      }
      filter.providers = std::move(*names);
      filter.eventIds = ui::fromQString(idsBox_->text());
      // Blanks alone count as an empty box, not as a list of IDs.
      if (eventIdsAreBlank(filter.eventIds)) filter.eventIds.clear();
      // The providers have been parsed by now, so a problem found while building the query is put
      // down to the IDs.
      reading.errorControl = idsBox_;
    }
    XPathBuild built = buildEventXPath(filter, std::nullopt, std::nullopt);
    reading.error = std::move(built.error);
    // Only a query built without error is kept. After a mistake in a field, switching to Advanced
    // therefore still offers the last one that worked.
    if (reading.error.empty() && !advanced) lastGenerated_ = std::move(built.xpath);
    return reading;
  }

  void updatePreview(const std::optional<std::u16string>& pickedProvider) {
    const bool advanced = advancedBox_->isChecked();
    // The text box is left out here because its filter applies in both modes.
    for (QCheckBox* box : levelBoxes_) box->setEnabled(!advanced);
    providerBox_->setEnabled(!advanced);
    idsBox_->setEnabled(!advanced);

    // Must run before the query box is written, since it refreshes the generated query shown
    // there.
    const EventFilterReading reading = readFilter(pickedProvider);
    // An error empties the box, so an outdated query is not shown as the current one. In Advanced
    // mode the user's text is left alone.
    if (!advanced) setQueryText(reading.error.empty() ? lastGenerated_ : std::u16string());
    queryBox_->setReadOnly(!advanced);
    queryCaption_->setText(advanced
                               ? QStringLiteral("&XPath query (one Select; checked when the tab runs it):")
                               : QStringLiteral("The query these filters run:"));
    // One line serves all messages: an error comes first, then the note on text matching, then the
    // note that nothing is filtered.
    if (!reading.error.empty()) {
      showMessage(reading.error, ui::TextRole::Error);
    } else if (!reading.filter.text.empty()) {
      showMessage(kEventFilterTextHint, ui::TextRole::Text);
    } else if (reading.filter.isEmpty()) {
      showMessage(kEventFilterNoneHint, ui::TextRole::Text);
    } else {
      showMessage({}, ui::TextRole::Text);
    }
  }

  void showMessage(std::u16string_view text, ui::TextRole role) {
    messageLine_->setText(ui::toQString(text));
    ui::setTextRole(messageLine_, role);
  }

  void setQueryText(const std::u16string& text) {
    // textChanged is sent during setPlainText, so the flag need only be up for the length of that
    // call.
    settingText_ = true;
    queryBox_->setPlainText(ui::toQString(text));
    settingText_ = false;
  }

  void changed() {
    if (!filling_) updatePreview(std::nullopt);
  }

  // The combo box's edit text is not the picked name yet while the pick is reported.
  void providerPicked(int index) {
    // A negative index means no item, and picks during fill are covered by its final update.
    if (filling_ || index < 0) return;
    updatePreview(ui::fromQString(providerBox_->itemText(index)));
  }

  void queryTyped() {
    if (settingText_ || filling_) return;
    // A plain text box has no length limit of its own.
    if (queryBox_->document()->characterCount() - 1 > kEventFilterQueryLimit) {
      // Writing the shortened text sends textChanged again; the flag stops this function from
      // entering itself.
      settingText_ = true;
      QTextCursor cursor = queryBox_->textCursor();
      queryBox_->setPlainText(queryBox_->toPlainText().left(kEventFilterQueryLimit));
      cursor.setPosition(std::min(cursor.position(), kEventFilterQueryLimit));
      queryBox_->setTextCursor(cursor);
      settingText_ = false;
    }
    // The generated preview must not be stored as the user's own query, hence the test.
    if (advancedBox_->isChecked()) userXPath_ = ui::fromQString(queryBox_->toPlainText());
    updatePreview(std::nullopt);
  }

  void advancedToggled(bool on) {
    if (filling_) return;
    // The user's earlier query comes back if there is one; otherwise the generated one is the
    // starting point. It becomes the user's own only once edited, so switching off and on again
    // without typing picks up later changes to the levels or IDs.
    if (on) setQueryText(userXPath_.empty() ? lastGenerated_ : userXPath_);
    updatePreview(std::nullopt);
    if (on) queryBox_->setFocus();
  }

  void clearFields() {
    // Cleared before fill, which would otherwise check Advanced again and restore the old query.
    // The stored filter does not change until OK.
    userXPath_.clear();
    fill(EventFilter{});
    levelBoxes_[0]->setFocus();
  }

  void onOk() {
    // The fields are read afresh, since the preview keeps no filter. On an error the dialog stays
    // open with the focus on the control to correct.
    EventFilterReading reading = readFilter(std::nullopt);
    if (!reading.error.empty()) {
      showMessage(reading.error, ui::TextRole::Error);
      if (reading.errorControl) reading.errorControl->setFocus();
      return;
    }
    filter_ = std::move(reading.filter);
    accept();
  }

  EventFilter filter_;
  EventLogSource source_;
  // The last query built without error from the plain fields.
  std::u16string lastGenerated_;
  // The user's own query, kept while Advanced is off; empty when there is none.
  std::u16string userXPath_;
  // Up while fill writes several controls; settingText_ covers the query box alone.
  bool filling_ = false;
  bool settingText_ = false;  // the query box is written by the dialog, not typed

  QLabel* sourceLabel_ = nullptr;
  std::array<QCheckBox*, 5> levelBoxes_{};
  QComboBox* providerBox_ = nullptr;
  QLineEdit* idsBox_ = nullptr;
  QLineEdit* textBox_ = nullptr;
  QCheckBox* advancedBox_ = nullptr;
  QLabel* queryCaption_ = nullptr;
  QPlainTextEdit* queryBox_ = nullptr;
  QLabel* messageLine_ = nullptr;
};

}  // namespace

// Nothing after Cancel, which differs from an empty filter accepted with OK: the latter asks for
// every event.
std::optional<EventFilter> runEventFilterDialog(QWidget* owner, const EventLogSource& source,
                                                const EventFilter& initial,
                                                const std::vector<std::u16string>& providers) {
  CEventFilterDlg dialog(owner, source, initial, providers);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.filter();
}

}  // namespace qv::app
