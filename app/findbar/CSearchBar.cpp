/*
 * Lays out, paints and drives the find bar, turning keys and button clicks into calls of `onFind`
 * and `onClose`. Clicks arrive through `onCommand` and Enter or Esc through `eventFilter`; both
 * end in `findInDirection` or `close`. The query is not stored apart from the controls:
 * `currentQuery` reads the box and the toggles each time. The status text is stored in full,
 * because `showStatus` cuts it anew to the label's width after each layout. Toggles set from code
 * go through `setChecked`, which emits no `clicked` and so starts no search.
 */
#include "app/findbar/CSearchBar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

#include "app/findbar/FindBarButton.h"
#include "ui/base/QtText.h"
#include "ui/tabgroup/CTabGroupView.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr std::u16string_view kEmptyQuery = u"Type something to find";
// Height in pixels that the dropped-down list aims at; the constructor turns it into a number of
// rows.
constexpr int kListHeight = 300;

// A `glyph` of 0 means the button has only its caption to draw. `toggle` makes it checkable.
struct FindButton {
  int id;
  char16_t glyph;
  const char16_t* caption;
  const char16_t* tooltip;
  bool toggle;
};

// In the order of CSearchBar::buttons_.
constexpr std::array<FindButton, 7> kButtons{{
    {CSearchBar::kPrevious, 0xE70E, u"\u2191", u"Previous match (Shift+Enter, Shift+F3)", false},
    {CSearchBar::kNext, 0xE70D, u"\u2193", u"Next match (Enter, F3)", false},
    {CSearchBar::kMatchCase, 0, u"Aa", u"Match case", true},
    {CSearchBar::kRegex, 0, u".*", u"Regular expression", true},
    {CSearchBar::kFieldCondition, 0xE71C, u"f=", u"Field condition, e.g. level = ERROR (structured records)",
     true},
    {CSearchBar::kWrap, 0xE8EE, u"\u21BB", u"Wrap around at the end of the file", true},
    {CSearchBar::kClose, 0xE711, u"\u2715", u"Close (Esc) - the query stays with the document", false},
}};

}  // namespace

CSearchBar::CSearchBar(QWidget* parent) : QWidget(parent) {
  hosting_.bar = this;
  setAttribute(Qt::WA_StyledBackground, false);
  label_ = new QLabel(QStringLiteral("Find"), this);
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  query_ = new QComboBox(this);
  // An editable box is what gives `lineEdit()` a value; the calls on it below need this to come
  // first.
  query_->setEditable(true);
  // Enter in the box must not add the typed text to the list, which `setHistory` alone fills.
  query_->setInsertPolicy(QComboBox::NoInsert);
  // With a font height of 20 px the list shows 300 / 20 = 15 rows. The inner `max` prevents a
  // division by zero, the outer one keeps at least one row.
  query_->setMaxVisibleItems(std::max(1, kListHeight / std::max(1, query_->fontMetrics().height())));
  query_->lineEdit()->setMaxLength(kMaxQueryChars);
  query_->lineEdit()->installEventFilter(this);
  query_->installEventFilter(this);
  // The query box takes the dark palette with the theme, as the other input boxes do.
  ui::currentTheme().registerThemedWindow(query_);
  statusLabel_ = new QLabel(this);
  statusLabel_->setTextFormat(Qt::PlainText);
  statusLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    const FindButton& button = kButtons[i];
    buttons_[i] = new FindBarButton(button.id, button.glyph, button.caption, button.tooltip, this);
    buttons_[i]->setCheckable(button.toggle);
    // `clicked` comes after a checkable button has changed its state, so `onCommand` reads the new
    // state.
    connect(buttons_[i], &QAbstractButton::clicked, this, [this, id = button.id] { onCommand(id); });
    // Enter and Esc work wherever the focus is in the bar, on a switch as in the query box.
    buttons_[i]->installEventFilter(this);
  }
  // Looks the buttons up by id, so it has to wait until the loop has filled the whole array.
  applyToggles(FindSettings{});
  hide();
}

CSearchBar::~CSearchBar() {
  // A pane that hosts the bar keeps a pointer to it; it lets go before the bar goes.
  if (auto* group = qobject_cast<CTabGroupView*>(parentWidget())) group->attachFindBar(nullptr);
}

// Gives null for an id that has no button, such as `kQueryBox` or `kStatus`. The callers here use
// the result unchecked, so the ids they pass must stay in `kButtons`.
FindBarButton* CSearchBar::button(int id) const {
  for (FindBarButton* b : buttons_)
    if (b->command() == id) return b;
  return nullptr;
}

void CSearchBar::open(const std::u16string& prefill, const FindSettings& query,
                      const std::vector<std::u16string>& terms) {
  // Comes before `setEditText`, since refilling the list puts the old text back into the box.
  setHistory(terms);
  applyToggles(query);
  query_->setEditText(ui::toQString(prefill.empty() ? query.text : prefill));
  open_ = true;
  show();
  query_->setFocus(Qt::ShortcutFocusReason);
  query_->lineEdit()->selectAll();
}

void CSearchBar::showQuery(const FindSettings& query) {
  query_->setEditText(ui::toQString(query.text));
  applyToggles(query);
}

void CSearchBar::setHistory(const std::vector<std::u16string>& terms) {
  // Both `clear` and the first `addItem` change the text of an editable box, so it is saved here
  // and restored last.
  const QString typed = query_->currentText();
  query_->clear();
  for (const std::u16string& term : terms) query_->addItem(ui::toQString(term));
  query_->setEditText(typed);
}

FindSettings CSearchBar::currentQuery() const {
  FindSettings query;
  query.text = ui::fromQString(query_->currentText().left(kMaxQueryChars));
  query.matchCase = button(kMatchCase)->isChecked();
  query.regex = button(kRegex)->isChecked();
  query.wrap = button(kWrap)->isChecked();
  query.structured = button(kFieldCondition)->isChecked();
  return query;
}

void CSearchBar::applyToggles(const FindSettings& query) {
  button(kMatchCase)->setChecked(query.matchCase);
  // A field condition and a regular expression never hold together; the condition wins.
  button(kRegex)->setChecked(query.regex && !query.structured);
  button(kFieldCondition)->setChecked(query.structured);
  button(kWrap)->setChecked(query.wrap);
}

void CSearchBar::setStatusText(const std::u16string& text, bool isError, const std::u16string& tooltip) {
  status_ = text;
  statusError_ = isError;
  statusTip_ = tooltip;
  showStatus();
}

std::u16string CSearchBar::statusTooltip() const {
  return statusTip_.empty() ? status_ : statusTip_;
}

// Also run after each layout, so a wider bar shows more of the text and a new theme's colours are
// picked up. The tooltip carries what the cut leaves out, unless it has a text of its own.
void CSearchBar::showStatus() {
  const QString full = ui::toQString(status_);
  statusLabel_->setText(statusLabel_->fontMetrics().elidedText(full, Qt::ElideRight, statusLabel_->width()));
  statusLabel_->setToolTip(ui::toQString(statusTooltip()));
  const ui::Theme& theme = ui::currentTheme();
  QPalette status = statusLabel_->palette();
  status.setColor(QPalette::WindowText, statusError_ ? theme.error : theme.textMuted);
  statusLabel_->setPalette(status);
  QPalette label = label_->palette();
  label.setColor(QPalette::WindowText, theme.text);
  label_->setPalette(label);
  statusLabel_->update();
}

void CSearchBar::findInDirection(SearchDirection direction) {
  const FindSettings query = currentQuery();
  // An empty query never reaches `onFind`; the status shows the error instead.
  if (query.text.empty()) return setStatusText(std::u16string(kEmptyQuery), true, {});
  if (onFind) onFind(query, direction);
}

void CSearchBar::close() {
  // Cleared before `onClose` runs, so the callback already sees the bar as closed.
  open_ = false;
  hide();
  if (onClose) onClose();
}

void CSearchBar::onCommand(int id, int code) {
  if (code != 0) return;
  switch (id) {
    case kRegex:
      // Switching one of the two modes on switches the other off; switching it off leaves the
      // other alone. Unlike the field condition, this toggle starts no search.
      if (button(kRegex)->isChecked()) button(kFieldCondition)->setChecked(false);
      return;
    case kFieldCondition:
      if (button(kFieldCondition)->isChecked()) button(kRegex)->setChecked(false);
      // The same text, read the other way, is another question: it is asked at once.
      if (!currentQuery().text.empty()) findInDirection(SearchDirection::next);
      return;
    case kPrevious:
      return findInDirection(SearchDirection::previous);
    case kNext:
      return findInDirection(SearchDirection::next);
    case kClose:
      return close();
    default:
      // Match case and wrap toggle themselves.
      return;
  }
}

// Returning true consumes the key, so neither the box nor a button handles it as well. Other keys
// and events pass on unchanged.
bool CSearchBar::eventFilter(QObject* watched, QEvent* event) {
  const bool inBar = watched == query_ || watched == query_->lineEdit() ||
                     std::find(buttons_.begin(), buttons_.end(), watched) != buttons_.end();
  if (event->type() == QEvent::KeyPress && inBar) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // While the list is dropped down, Enter picks an entry and Esc closes the list.
    const bool listOpen = query_->view() != nullptr && query_->view()->isVisible();
    if (!listOpen && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      findInDirection(key->modifiers().testFlag(Qt::ShiftModifier) ? SearchDirection::previous
                                                                   : SearchDirection::next);
      return true;
    }
    if (!listOpen && key->key() == Qt::Key_Escape) {
      close();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

int CSearchBar::scaled(int pixelsAt96) const {
  return ui::currentTheme().scale(pixelsAt96);
}

// Places the buttons from the right edge inwards, then divides what is left between box and
// status. At scale 1 and width 800, the previous button starts at 570 and the box at 46, so `room`
// is 508. The status keeps 150, the box gets 358, and the status runs from 412 to 562.
void CSearchBar::layoutControls() {
  const int line = std::max(1, scaled(1));
  const int control = scaled(28);
  // Centres the controls above the border line that `paintEvent` draws along the bottom.
  const int top = std::max(0, (height() - line - control) / 2);
  const int gap = scaled(2);
  label_->setGeometry(scaled(8), top, scaled(34), control);
  int right = width() - scaled(8);
  buttons_[6]->setGeometry(right - control, top, control, control);  // close
  right -= control + scaled(10);
  for (int i = 5; i >= 2; --i) {  // wrap, field condition, regular expression, match case
    buttons_[static_cast<std::size_t>(i)]->setGeometry(right - control, top, control, control);
    right -= control + gap;
  }
  // Takes back the loop's last gap and leaves 8 px between the arrows and the toggles.
  right += gap - scaled(8);
  buttons_[1]->setGeometry(right - control, top, control, control);  // next
  right -= control + gap;
  buttons_[0]->setGeometry(right - control, top, control, control);  // previous
  right -= control;
  const int boxLeft = scaled(8) + scaled(34) + scaled(4);
  const int room = std::max(0, right - scaled(8) - boxLeft - scaled(8));
  // The status keeps up to 150 px of what lies beyond 160 px of room; the box never gets below 120.
  const int statusKeeps = std::clamp(room - scaled(160), 0, scaled(150));
  // In a narrow bar the minimum wins over `room`, and the status width below falls to 0.
  const int boxWidth = std::max(scaled(120), std::min(scaled(560), room - statusKeeps));
  query_->setGeometry(boxLeft, top, boxWidth, control);
  const int statusLeft = boxLeft + boxWidth + scaled(8);
  statusLabel_->setGeometry(statusLeft, top, std::max(0, right - scaled(8) - statusLeft), control);
  // Has to follow `setGeometry`, as the text is cut to the label's new width.
  showStatus();
}

void CSearchBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutControls();
}

void CSearchBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
    // The palettes this sets belong to the child labels, so it does not trigger another palette
    // change of the bar.
    layoutControls();
    update();
  }
}

void CSearchBar::paintEvent(QPaintEvent*) {
  const ui::Theme& theme = ui::currentTheme();
  QPainter painter(this);
  const int line = std::max(1, scaled(1));
  painter.fillRect(0, 0, width(), height() - line, theme.panel);
  painter.fillRect(0, height() - line, width(), line, theme.border);
}

}  // namespace qv::app
