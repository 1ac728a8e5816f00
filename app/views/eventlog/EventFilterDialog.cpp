#include "app/views/eventlog/EventFilterDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

#include "app/views/eventlog/EventFilterFields.h"
#include "eventlog/history/EventSourceNames.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr int kFilterProviderLimit = 4'096;
constexpr int kFilterEventIdLimit = 512;
constexpr int kFilterTextLimit = 256;
constexpr int kFilterQueryLimit = 32'768;
constexpr int kFilterListedProviders = 1'000;

class CEventFilterDlg : public QDialog {
 public:
  CEventFilterDlg(QWidget* owner, const EventLogSource& source, const EventFilter& initial,
                  const std::vector<std::u16string>& providers)
      : QDialog(owner), initial_(initial) {
    setWindowTitle(QStringLiteral("Filter Events"));
    ui::currentTheme().registerThemedWindow(this);
    buildControls(source, providers);
    if (!initial.xpath.empty()) userXPath_ = initial.xpath;
    fill(initial);
    if (advanced_->isChecked()) {
      query_->setFocus();
    } else {
      levels_[0]->setFocus();
    }
  }

  const EventFilter& result() const { return initial_; }

 private:
  template <typename T>
  T* named(T* control, int id) {
    control->setObjectName(QString::number(id));
    return control;
  }

  void buildControls(const EventLogSource& source, const std::vector<std::u16string>& providers) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(named(
        new QLabel(ui::toQString(eventLogSourceTitle(source) + u"  \u00b7  " + eventComputerName(source))),
        1330));
    layout->addWidget(new QLabel(QStringLiteral("Levels (none checked: every level):")));
    auto* levelRow = new QHBoxLayout;
    const std::array<const char*, 5> names{"&Critical", "&Error", "&Warning", "I&nformation", "&Verbose"};
    for (std::size_t i = 0; i < levels_.size(); ++i) {
      levels_[i] = named(new QCheckBox(QString::fromLatin1(names[i])), 1331 + static_cast<int>(i));
      connect(levels_[i], &QCheckBox::toggled, this, [this] { update(); });
      levelRow->addWidget(levels_[i]);
    }
    layout->addLayout(levelRow);
    layout->addWidget(new QLabel(QStringLiteral("&Provider (several: separate them with ;):")));
    providers_ = named(new QComboBox, kEventProvidersControl);
    providers_->setEditable(true);
    providers_->lineEdit()->setMaxLength(kFilterProviderLimit);
    int listed = 0;
    for (const std::u16string& name : providers) {
      if (name.empty()) continue;
      if (listed++ == kFilterListedProviders) break;
      providers_->addItem(ui::toQString(name));
    }
    providers_->setCurrentIndex(-1);
    connect(providers_, &QComboBox::editTextChanged, this, [this] { update(); });
    // The edit text is not the picked name yet when the pick is reported.
    connect(providers_, &QComboBox::activated, this,
            [this](int index) { update(ui::fromQString(providers_->itemText(index))); });
    layout->addWidget(providers_);
    layout->addWidget(
        new QLabel(QStringLiteral("Event &IDs (7031, 7034-7036; a leading - excludes: -1000):")));
    eventIds_ = named(new QLineEdit, kEventIdsControl);
    eventIds_->setMaxLength(kFilterEventIdLimit);
    connect(eventIds_, &QLineEdit::textChanged, this, [this] { update(); });
    layout->addWidget(eventIds_);
    layout->addWidget(new QLabel(QStringLiteral("&Text in the message, provider or event ID:")));
    text_ = named(new QLineEdit, 1338);
    text_->setMaxLength(kFilterTextLimit);
    connect(text_, &QLineEdit::textChanged, this, [this] { update(); });
    layout->addWidget(text_);
    advanced_ = named(new QCheckBox(QStringLiteral(
                          "&Advanced: my own Event Log XPath query instead of levels, providers and IDs")),
                      1339);
    connect(advanced_, &QCheckBox::toggled, this, [this](bool on) { onAdvanced(on); });
    layout->addWidget(advanced_);
    queryCaption_ = named(new QLabel, 1343);
    layout->addWidget(queryCaption_);
    query_ = named(new QPlainTextEdit, kEventXPathControl);
    connect(query_, &QPlainTextEdit::textChanged, this, [this] { onQueryTyped(); });
    layout->addWidget(query_);
    message_ = named(new QLabel, 1341);
    message_->setWordWrap(true);
    layout->addWidget(message_);
    auto* buttons = new QHBoxLayout;
    auto* clear = named(new QPushButton(QStringLiteral("C&lear")), 1342);
    connect(clear, &QPushButton::clicked, this, [this] { onClear(); });
    buttons->addWidget(clear);
    buttons->addStretch();
    auto* ok = named(new QPushButton(QStringLiteral("OK")), 1);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { onOk(); });
    auto* cancel = named(new QPushButton(QStringLiteral("Cancel")), 2);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
  }

  void fill(const EventFilter& filter) {
    filling_ = true;
    const EventFilterFields fields = eventFilterFieldsOf(filter);
    for (std::size_t i = 0; i < levels_.size(); ++i) levels_[i]->setChecked(fields.levels[i]);
    providers_->setEditText(ui::toQString(fields.providers));
    eventIds_->setText(ui::toQString(fields.eventIds));
    text_->setText(ui::toQString(fields.text));
    advanced_->setChecked(!userXPath_.empty());
    filling_ = false;
    update();
  }

  EventFilterFields fields(const std::optional<std::u16string>& pickedProvider) const {
    EventFilterFields fields;
    for (std::size_t i = 0; i < levels_.size(); ++i) fields.levels[i] = levels_[i]->isChecked();
    fields.providers = pickedProvider ? *pickedProvider : ui::fromQString(providers_->currentText());
    fields.eventIds = ui::fromQString(eventIds_->text());
    fields.text = ui::fromQString(text_->text());
    fields.advanced = advanced_->isChecked();
    fields.xpath = ui::fromQString(query_->toPlainText().left(kFilterQueryLimit));
    return fields;
  }

  EventFilterReading read(const std::optional<std::u16string>& pickedProvider = std::nullopt) {
    EventFilterReading reading = readEventFilterFields(fields(pickedProvider));
    if (reading.error.empty() && !advanced_->isChecked()) lastQuery_ = reading.query;
    return reading;
  }

  void setQueryText(const std::u16string& text) {
    settingText_ = true;
    query_->setPlainText(ui::toQString(text));
    settingText_ = false;
  }

  void showMessage(const std::u16string& text, bool error) {
    message_->setText(ui::toQString(text));
    QPalette palette = message_->palette();
    const ui::Theme& theme = ui::currentTheme();
    palette.setColor(QPalette::WindowText, error ? theme.error : theme.textMuted);
    message_->setPalette(palette);
  }

  void update(const std::optional<std::u16string>& pickedProvider = std::nullopt) {
    if (filling_) return;
    const bool advanced = advanced_->isChecked();
    for (QCheckBox* box : levels_) box->setEnabled(!advanced);
    providers_->setEnabled(!advanced);
    eventIds_->setEnabled(!advanced);
    const EventFilterReading reading = read(pickedProvider);
    if (!advanced) setQueryText(reading.error.empty() ? lastQuery_ : std::u16string());
    query_->setReadOnly(!advanced);
    queryCaption_->setText(
        advanced ? QStringLiteral("&XPath query (one Select; Windows checks it when the tab runs it):")
                 : QStringLiteral("The query Windows runs for these filters:"));
    if (!reading.error.empty()) return showMessage(reading.error, true);
    showMessage(eventFilterHint(reading.filter), false);
  }

  void onQueryTyped() {
    if (settingText_ || filling_) return;
    if (advanced_->isChecked()) userXPath_ = ui::fromQString(query_->toPlainText().left(kFilterQueryLimit));
    update();
  }

  void onAdvanced(bool on) {
    if (filling_) return;
    if (on) setQueryText(userXPath_.empty() ? lastQuery_ : userXPath_);
    update();
    if (on) query_->setFocus();
  }

  void onClear() {
    userXPath_.clear();
    fill(EventFilter{});
    levels_[0]->setFocus();
  }

  void onOk() {
    const EventFilterReading reading = read();
    if (!reading.error.empty()) {
      showMessage(reading.error, true);
      if (QWidget* control = findChild<QWidget*>(QString::number(reading.errorControl))) control->setFocus();
      return;
    }
    initial_ = reading.filter;
    accept();
  }

  EventFilter initial_;
  std::array<QCheckBox*, 5> levels_{};
  QComboBox* providers_ = nullptr;
  QLineEdit* eventIds_ = nullptr;
  QLineEdit* text_ = nullptr;
  QCheckBox* advanced_ = nullptr;
  QLabel* queryCaption_ = nullptr;
  QPlainTextEdit* query_ = nullptr;
  QLabel* message_ = nullptr;
  std::u16string lastQuery_;
  std::u16string userXPath_;
  bool filling_ = false;
  bool settingText_ = false;
};

}  // namespace

std::optional<EventFilter> runEventFilterDialog(QWidget* owner, const EventLogSource& source,
                                                const EventFilter& initial,
                                                const std::vector<std::u16string>& providers) {
  CEventFilterDlg dialog(owner, source, initial, providers);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.result();
}

}  // namespace qv::app
