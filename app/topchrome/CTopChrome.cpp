/*
 * Lays out, paints and runs the toolbar row: self-painted buttons on the left, three child
 * controls for searching on the right. The owner pushes state in through setState and the
 * callbacks; updateButtons turns that into each button's look, and layout gives the buttons and
 * controls their places. Painting, tooltips and the mouse all work from the rectangles that layout
 * leaves in buttons_ and layout_, so it has to run again after a change of size, theme or
 * visibility. Clicks and menu choices leave through sendCommand, searches through runSearch. The
 * search controls are created later than the row, and code that touches them checks
 * searchBoxCreated_ first.
 */
#include "app/topchrome/CTopChrome.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include "app/commands/CommandIds.h"
#include "app/commands/ShortcutTable.h"
#include "core/text/display/DisplayText.h"
#include "ui/base/CommandEvent.h"
#include "ui/base/QtText.h"
#include "ui/fonts/PaintHelpers.h"
#include "ui/iconbutton/CIconButton.h"
#include "ui/icons/Glyph.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr int kTextComboDropRows = 12;
constexpr char16_t kSearchTooltip[] = u"Search (Enter) - results in the bottom panel";

// One row of a button's context menu; the & in the text marks the letter that picks the row from
// the keyboard.
struct MenuRow {
  int command;  // 0: a separator
  const char16_t* text;
};

// The access letters differ from row to row (Maximize uses x), so a new row needs a letter that is
// still free. The row with command 0 has no text and must be caught before its text is read.
constexpr MenuRow kBottomPanelMenu[] = {
    {cmd::kRecordView, u"&Record"},        {cmd::kSearchResultsView, u"&Search Results"},
    {cmd::kOutputView, u"&Output"},        {cmd::kShowProblems, u"&Problems"},
    {cmd::kShowAlerts, u"&Alerts"},        {cmd::kIncidentsView, u"&Incidents"},
    {cmd::kEvidenceView, u"&Evidence"},    {cmd::kJobsView, u"&Jobs"},
    {cmd::kTerminalView, u"&Terminal"},    {0, nullptr},
    {cmd::kBottomPanel, u"&Bottom Panel"}, {cmd::kMaximizeBottomPanel, u"Ma&ximize Bottom Panel"},
};

int onePixel() {
  // Never below 1, so the border lines and separators stay visible whatever the scale rounds to.
  return std::max(1, ui::currentTheme().scale(1));
}

QFont uiFont() {
  const ui::Theme& theme = ui::currentTheme();
  // Without a theme font the application's default font is used, for measuring in layout as well
  // as for painting.
  return theme.uiFont ? *theme.uiFont : QFont();
}

// The text followed by " (" and the command's shortcut and ")" when it has one.
std::u16string textWithShortcut(std::u16string text, int command) {
  const std::u16string keys = shortcutText(static_cast<std::uint32_t>(command));
  if (!keys.empty()) text += u" (" + keys + u")";
  return text;
}

// The last component of a folder path, for the cue banner; a path ending in a separator stays whole.
std::u16string lastComponent(const std::u16string& folder) {
  const std::u16string_view name = fileNameOfPath(folder);
  return name.empty() ? folder : std::u16string(name);
}

}  // namespace

// The callbacks are still empty here, so this first updateButtons treats every command as
// available; the owner calls it again once commandAvailable is set.
CTopChrome::CTopChrome(QWidget* parent, bool toolbarShown)
    : QWidget(parent), toolbarShown_(toolbarShown), buttons_(initButtons()) {
  setObjectName(QString::fromLatin1(kWindowClass));
  // Qt no longer clears the background before a paint, so paintEvent has to fill the row itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, move events arrive only while a mouse button is held, and the hover look
  // would not follow the pointer.
  setMouseTracking(true);
  // The fixed vertical policy makes sizeHint's height binding, so a change of preferredHeight
  // needs updateGeometry to reach the parent's layout.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setVisible(toolbarShown_);
  updateButtons();
}

void CTopChrome::createSearchBox(const std::vector<std::u16string>& history) {
  if (searchBoxCreated_) return;
  scopeCombo_ = new QComboBox(this);
  scopeCombo_->setObjectName(QStringLiteral("Varnek.SearchScope"));
  scopeCombo_->addItems(
      {QStringLiteral("Open Files"), QStringLiteral("Folder"), QStringLiteral("File Names")});
  scopeCombo_->setCurrentIndex(0);
  textCombo_ = new QComboBox(this);
  textCombo_->setObjectName(QStringLiteral("Varnek.SearchText"));
  // This must precede the lineEdit() calls below: a combo box that is not editable has no line
  // edit and returns null.
  textCombo_->setEditable(true);
  // Enter does not add the typed text to the list; the list changes only through setSearchHistory.
  textCombo_->setInsertPolicy(QComboBox::NoInsert);
  textCombo_->setMaxVisibleItems(kTextComboDropRows);
  textCombo_->lineEdit()->setMaxLength(kMaxSearchChars);
  // The combo box keeps the focus and hands its keys to its edit field directly, past the field's
  // filters: Enter and Esc are taken on the combo box as well.
  textCombo_->installEventFilter(this);
  textCombo_->lineEdit()->installEventFilter(this);
  searchButton_ = new ui::CIconButton(this, kSearchButtonId, kSearchGlyph,
                                      textWithShortcut(kSearchTooltip, kSearchCommand));
  QObject::connect(scopeCombo_, &QComboBox::currentIndexChanged, this, [this] { updateSearchCue(); });
  // Set before the calls below, because each of them skips the search controls while the flag is
  // false. The theme comes before layout, which reads the combo box's size hint.
  searchBoxCreated_ = true;
  applySearchControlTheme();
  setSearchHistory(history);
  updateSearchCue();
  layout();
}

void CTopChrome::setToolbarShown(bool shown) {
  if (toolbarShown_ == shown) return;
  toolbarShown_ = shown;
  setVisible(shown);
  layout();
}

void CTopChrome::setState(const State& state) {
  // An equal state costs nothing, so the owner may call this after every command. If only the
  // answer of commandAvailable has changed, updateButtons has to be called directly.
  if (state == state_) return;
  state_ = state;
  updateButtons();
}

void CTopChrome::updateButtons() {
  const ui::Theme& theme = ui::currentTheme();
  // The copy from before the pass lets the loop at the end find the buttons whose look has
  // changed.
  const ToolbarButtons before = buttons_;
  for (ToolbarButton& button : buttons_) {
    // Computed afresh on each pass, so the conditions below narrow a new value and a button
    // disabled earlier can come back.
    button.enabled = !commandAvailable || commandAvailable(button.command);
    switch (button.command) {
      case cmd::kExplorer:
        button.switchedOn = state_.explorerShown;
        break;
      case cmd::kInspector:
        button.switchedOn = state_.inspectorShown;
        break;
      case cmd::kBottomPanel:
        button.switchedOn = state_.bottomPanelShown;
        break;
      case cmd::kSplitRight:
      case cmd::kAddAlert:
        button.enabled = button.enabled && state_.documentActive;
        break;
      default:
        break;
    }
  }
  ToolbarButton& live = buttons_[kLiveButtonIndex];
  live.enabled = live.enabled && state_.documentActive;
  // Without an active document the button is not paused: it reads LIVE, disabled and without a
  // colour of its own. With a document that is not live it reads PAUSED in the warning colour.
  const bool paused = state_.documentActive && !state_.documentLive;
  live.glyph = paused ? kPausedGlyph : kLiveGlyph;
  live.label = paused ? u"PAUSED" : u"LIVE";
  live.labelColor = !state_.documentActive ? QColor() : paused ? theme.warning : theme.success;
  // Only the buttons that look different are painted again, not the search boxes beside them: the
  // buttons keep their places whatever their state (the Live button is as wide as "PAUSED").
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    if (!buttons_[i].rect.isEmpty() && !(buttons_[i] == before[i])) update(buttons_[i].rect);
}

bool CTopChrome::focusSearch(const std::optional<std::u16string>& text) {
  // The text box is also hidden when the row is too narrow for it. The false result lets the
  // caller take another way, such as starting the search directly.
  if (!toolbarShown_ || !searchBoxCreated_ || !textCombo_->isVisible()) return false;
  // An empty text leaves what the box already holds, which is then selected so that typing
  // replaces it.
  if (text && !text->empty()) textCombo_->setEditText(ui::toQString(*text));
  updateSearchCue();
  textCombo_->setFocus(Qt::ShortcutFocusReason);
  textCombo_->lineEdit()->selectAll();
  return true;
}

bool CTopChrome::claimsSearchKey(const QWidget* target, const QKeyEvent& key) const {
  if (!searchBoxCreated_ || target == nullptr) return false;
  // The focus may be on the combo box or on the edit field inside it; both count as the search
  // text.
  if (target != textCombo_ && !textCombo_->isAncestorOf(target)) return false;
  // While the list is open, Enter and Esc belong to it: they choose an entry or close it.
  if (textCombo_->view() != nullptr && textCombo_->view()->isVisible()) return false;
  // Only these modifiers are refused. Shift is let through, and so is the keypad flag, which the
  // keypad's Enter carries.
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Escape;
}

void CTopChrome::setSearchHistory(const std::vector<std::u16string>& history) {
  if (!searchBoxCreated_) return;
  // Clearing an editable combo box empties its edit field, and the first item added to an empty
  // one becomes its text. The typed text is saved here and put back last, so a new history does
  // not disturb typing.
  const QString typed = textCombo_->currentText();
  textCombo_->clear();
  for (const std::u16string& entry : history) textCombo_->addItem(ui::toQString(entry));
  textCombo_->setEditText(typed);
}

void CTopChrome::updateSearchCue() {
  if (!searchBoxCreated_) return;
  // The enum values equal the scope box's indexes; an index of -1 (nothing selected) becomes 0,
  // open files.
  const auto scope = static_cast<TitleSearchScope>(std::max(0, scopeCombo_->currentIndex()));
  std::u16string cue;
  if (scope == TitleSearchScope::OpenFiles) {
    cue = u"Search all open files...";
  } else {
    // The folder is asked for each time and not stored, so the cue is only as fresh as the last
    // call. For a folder whose last component is "logs" the Folder scope shows "Search in
    // logs...".
    const std::u16string folder = currentFolder ? lastComponent(currentFolder()) : std::u16string();
    if (folder.empty()) {
      cue = u"Choose a folder in the Explorer first";
    } else if (scope == TitleSearchScope::Folder) {
      cue = u"Search in " + folder + u"...";
    } else {
      cue = u"Find file names in " + folder + u"...";
    }
  }
  textCombo_->lineEdit()->setPlaceholderText(ui::toQString(cue));
}

void CTopChrome::runSearch() {
  if (!searchBoxCreated_) return;
  // The text is cut to kMaxSearchChars but not trimmed, so a single space counts as a search text.
  const std::u16string text = ui::fromQString(textCombo_->currentText().left(kMaxSearchChars));
  if (text.empty()) {
    textCombo_->setFocus(Qt::OtherFocusReason);
    return;
  }
  const auto scope = static_cast<TitleSearchScope>(std::max(0, scopeCombo_->currentIndex()));
  if (onSearch) onSearch(scope, text);
}

void CTopChrome::applyTheme() {
  // The dpi may have changed with the theme: the row's height follows it.
  updateGeometry();
  updateButtons();
  // The fonts must be set before layout runs, since it takes the combo boxes' height from their
  // size hint.
  applySearchControlTheme();
  layout();
}

void CTopChrome::applySearchControlTheme() {
  if (!searchBoxCreated_) return;
  const ui::Theme& theme = ui::currentTheme();
  for (QComboBox* combo : {scopeCombo_, textCombo_}) {
    combo->setFont(uiFont());
    // The light theme keeps the desktop's controls; the dark one the theme's input colours.
    QPalette palette = theme.dark ? ui::themePalette(theme) : QPalette();
    if (theme.dark) {
      palette.setColor(QPalette::Button, theme.input);
      palette.setColor(QPalette::Window, theme.input);
    }
    combo->setPalette(palette);
    // The drop-down list gets the palette separately, so that it matches the closed box.
    if (combo->view() != nullptr) combo->view()->setPalette(palette);
  }
  searchButton_->update();
}

int CTopChrome::preferredHeight() const {
  if (!toolbarShown_) return 0;
  // A border line, the row and a second border line: the same three bands that paintEvent fills.
  // Change both together.
  return onePixel() + ui::currentTheme().scale(kToolbarRowHeight) + onePixel();
}

QSize CTopChrome::sizeHint() const {
  return QSize(ui::currentTheme().scale(kSearchAreaMin), preferredHeight());
}

QSize CTopChrome::minimumSizeHint() const {
  // The zero width lets the window become narrower than the row's content; layout then hides the
  // search controls when no width is left for them.
  return QSize(0, preferredHeight());
}

bool CTopChrome::event(QEvent* event) {
  if (event->type() == ui::CommandEvent::eventType()) {
    // The search button reports its click as a command event. Events with other ids are consumed
    // here too and do nothing.
    if (static_cast<ui::CommandEvent*>(event)->command() == kSearchButtonId) runSearch();
    return true;
  }
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = hitTest(help->pos());
    if (index < 0) {
      QToolTip::hideText();
      event->ignore();
      return true;
    }
    // The area passed to the tooltip makes it disappear once the pointer leaves that button, so
    // the next button can show its own.
    const QRect area = index == kOverflowIndex ? layout_.overflowRect : buttons_[index].rect;
    QToolTip::showText(help->globalPos(), ui::toQString(tooltipText(index)), this, area);
    return true;
  }
  return QWidget::event(event);
}

bool CTopChrome::eventFilter(QObject* watched, QEvent* event) {
  // The Explorer may have moved to another folder since the cue was written.
  if (searchBoxCreated_ && (watched == textCombo_ || watched == textCombo_->lineEdit()) &&
      event->type() == QEvent::FocusIn)
    updateSearchCue();
  if (searchBoxCreated_ && (watched == textCombo_ || watched == textCombo_->lineEdit()) &&
      event->type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // The combo box is passed as the target whichever of the two was watched. Returning true after
    // a claimed key keeps it from the combo box and its edit field.
    if (claimsSearchKey(textCombo_, key)) {
      if (key.key() == Qt::Key_Escape) {
        if (onEscape) onEscape();
      } else {
        runSearch();
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

std::u16string CTopChrome::tooltipText(int index) const {
  const std::u16string text = toolbarTooltip(buttons_, index, state_.documentActive, state_.documentLive);
  // The overflow button has no command, so its text goes back without a shortcut; the check also
  // guards the array access below.
  if (index < 0 || index >= kToolbarButtonCount) return text;
  return textWithShortcut(text, buttons_[index].command);
}

void CTopChrome::resizeEvent(QResizeEvent* event) {
  layout();
  QWidget::resizeEvent(event);
}

void CTopChrome::layout() {
  const ui::Theme& theme = ui::currentTheme();
  const auto px = [&theme](int n) { return theme.scale(n); };
  if (!toolbarShown_) {
    // Empty rectangles make hitTest and the repaint loop of updateButtons pass over the buttons
    // while the row is hidden.
    for (ToolbarButton& button : buttons_) button.rect = QRect();
    layout_ = {};
    if (searchBoxCreated_)
      for (QWidget* control : std::initializer_list<QWidget*>{scopeCombo_, textCombo_, searchButton_})
        control->hide();
    update();
    return;
  }
  const QFontMetrics metrics(uiFont());
  ToolbarLayoutInput input;
  input.clientWidth = width();
  // Centres the buttons in the row below the top border line; an odd pixel left over goes under
  // them.
  input.top = onePixel() + (px(kToolbarRowHeight) - px(kToolbarButtonHeight)) / 2;
  input.dpi = theme.dpi;
  // Measured for the longer label even while LIVE is shown, so switching between the two moves no
  // neighbour.
  input.labelledWidth =
      px(kLabelGlyphBox) + px(kLabelMargin) + metrics.horizontalAdvance(QStringLiteral("PAUSED"));
  layout_ = layOutToolbar(buttons_, input);
  if (searchBoxCreated_) {
    const int searchWidth = layout_.searchWidth;
    const bool shown = searchWidth > 0;
    for (QWidget* control : std::initializer_list<QWidget*>{scopeCombo_, textCombo_, searchButton_})
      control->setVisible(shown);
    if (shown) {
      const int right = width() - px(kToolbarMargin);
      searchButton_->setGeometry(right - px(kToolbarButtonWidth), input.top, px(kToolbarButtonWidth),
                                 px(kToolbarButtonHeight));
      const int left = right - searchWidth;
      const int comboHeight = textCombo_->sizeHint().height();
      const int y = onePixel() + std::max(0, (px(kToolbarRowHeight) - comboHeight) / 2);
      scopeCombo_->setGeometry(left, y, px(kScopeComboWidth), comboHeight);
      // What remains after the scope box, the search button and the two gaps. With a search width
      // of 400, a scope box of 100, gaps of 4 and a button of 28, the text gets 400 - 8 - 100 - 28
      // = 264 and ends one gap before the button.
      const int textWidth =
          searchWidth - 2 * px(kToolbarButtonGap) - px(kScopeComboWidth) - px(kToolbarButtonWidth);
      textCombo_->setGeometry(left + px(kScopeComboWidth) + px(kToolbarButtonGap), y, std::max(0, textWidth),
                              comboHeight);
    }
  }
  update();
}

int CTopChrome::hitTest(QPoint point) const {
  // Buttons without a place have an empty rectangle and cannot be hit. The result is a button's
  // index, kOverflowIndex or -1, and callers must tell the three apart before indexing buttons_.
  for (int i = 0; i < kToolbarButtonCount; ++i)
    if (!buttons_[i].rect.isEmpty() && buttons_[i].rect.contains(point)) return i;
  if (layout_.overflowShown && layout_.overflowRect.contains(point)) return kOverflowIndex;
  return -1;
}

void CTopChrome::paintEvent(QPaintEvent* event) {
  const ui::Theme& theme = ui::currentTheme();
  QPainter painter(this);
  const int w = width();
  const int row = theme.scale(kToolbarRowHeight);
  ui::fillSolidRect(painter, QRect(0, 0, w, onePixel()), theme.border);
  ui::fillSolidRect(painter, QRect(0, onePixel(), w, row), theme.toolbar);
  const int inset = theme.scale(kToolbarSeparatorInset);
  for (const int x : layout_.separators)
    ui::fillSolidRect(painter, QRect(x, onePixel() + inset, onePixel(), row - 2 * inset), theme.border);
  ui::fillSolidRect(painter, QRect(0, onePixel() + row, w, onePixel()), theme.border);
  // A button outside the paint's region is not drawn: its glyph's path costs more than the row.
  const QRegion& region = event->region();
  for (int i = 0; i < kToolbarButtonCount; ++i)
    if (!buttons_[i].rect.isEmpty() && region.intersects(buttons_[i].rect))
      paintButton(painter, buttons_[i], i);
  if (layout_.overflowShown) {
    ToolbarButton overflow;
    overflow.glyph = kOverflowGlyph;
    overflow.rect = layout_.overflowRect;
    paintButton(painter, overflow, kOverflowIndex);
  }
}

void CTopChrome::paintButton(QPainter& painter, const ToolbarButton& button, int index) const {
  const ui::Theme& theme = ui::currentTheme();
  // A disabled button keeps this muted ink and gets no background, even under the pointer or when
  // switched on.
  QColor ink = theme.textMuted;
  if (button.enabled) {
    const bool hovered = hoverIndex_ == index;
    // The pressed look needs the pointer still over the button: dragging off removes it, matching
    // the release that then runs nothing.
    if (hovered && pressedIndex_ == index) {
      ui::fillSolidRect(painter, button.rect, theme.pressed);
    } else if (hovered || button.switchedOn) {
      ui::fillSolidRect(painter, button.rect, theme.hover);
    }
    // Switched on wins over the label's own colour, and the plain text colour is the last choice.
    ink = button.switchedOn ? theme.accent : button.labelColor.isValid() ? button.labelColor : theme.text;
  }
  QRect glyphBox = button.rect;
  if (!button.label.empty()) glyphBox.setWidth(theme.scale(kLabelGlyphBox));
  ui::drawLargeGlyph(painter, glyphBox, button.glyph, ink);
  if (!button.label.empty()) {
    painter.setFont(uiFont());
    painter.setPen(ink);
    const QRect labelRect(QPoint(button.rect.left() + theme.scale(kLabelGlyphBox), button.rect.top()),
                          button.rect.bottomRight());
    painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     ui::toQString(button.label));
  }
}

void CTopChrome::mouseMoveEvent(QMouseEvent* event) {
  const int hit = hitTest(event->position().toPoint());
  if (hit != hoverIndex_) {
    hoverIndex_ = hit;
    update();
  }
  QWidget::mouseMoveEvent(event);
}

void CTopChrome::leaveEvent(QEvent* event) {
  // No move event arrives once the pointer is outside, so the hover look has to be removed here.
  if (hoverIndex_ != -1) {
    hoverIndex_ = -1;
    update();
  }
  QWidget::leaveEvent(event);
}

void CTopChrome::mousePressEvent(QMouseEvent* event) {
  const int hit = hitTest(event->position().toPoint());
  if (event->button() == Qt::LeftButton) {
    // A press outside the buttons stores -1, so dragging onto a button and releasing there runs
    // nothing.
    pressedIndex_ = hit;
    if (hit >= 0) update();
    return;
  }
  QWidget::mousePressEvent(event);
}

void CTopChrome::mouseReleaseEvent(QMouseEvent* event) {
  const int hit = hitTest(event->position().toPoint());
  if (event->button() == Qt::RightButton) {
    // The menu depends only on where the right button is released, and a disabled button still
    // opens it; its entries are enabled one by one.
    if (hit >= 0 && hit < kToolbarButtonCount && buttons_[hit].hasMenu) buttonMenu(hit);
    return;
  }
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  // The press is taken and cleared before anything runs, because a command or menu may process
  // further events before it returns. Pressed on button 2 and released on 3, pressed is 2 and hit
  // is 3, so the next check ends it.
  const int pressed = pressedIndex_;
  pressedIndex_ = -1;
  update();
  // A release over another button, or outside every button, runs nothing.
  if (pressed < 0 || hit != pressed) return;
  if (hit == kOverflowIndex) {
    showOverflowMenu();
  } else if (buttons_[hit].enabled) {
    sendCommand(buttons_[hit].command);
  }
}

void CTopChrome::sendCommand(int command) {
  // Both menus pass trackPopupMenu's result straight in; 0 stands for no command and is dropped.
  if (command != 0 && onCommand) onCommand(command);
}

void CTopChrome::showOverflowMenu() {
  QMenu menu(this);
  for (const ToolbarButton& button : buttons_) {
    if (button.visible) continue;
    std::u16string text = button.tooltip;
    // Only the part before the first " - " becomes the menu text: "Name - details" is listed as
    // "Name".
    if (const std::size_t dash = text.find(u" - "); dash != std::u16string::npos) text.resize(dash);
    QAction* item = ui::addMenuCommand(menu, button.command, menuTextWithShortcut(text, button.command));
    item->setEnabled(button.enabled);
    // Only a button that is switched on becomes checkable, so the others show no empty check box.
    item->setCheckable(button.switchedOn);
    item->setChecked(button.switchedOn);
  }
  const QPoint corner = mapToGlobal(layout_.overflowRect.bottomRight());
  sendCommand(
      ui::trackPopupMenu(menu, ui::kTrackReturnCommand | ui::kTrackRightAlign, corner.x(), corner.y(), this));
}

void CTopChrome::buttonMenu(int index) {
  const ToolbarButton& button = buttons_[index];
  QMenu menu(this);
  const auto add = [&](int command, std::u16string_view text, bool enabled) {
    QAction* item = ui::addMenuCommand(menu, command, menuTextWithShortcut(text, command));
    // An entry needs both its own condition and the window's consent; without a callback only the
    // condition counts.
    item->setEnabled(enabled && (!commandAvailable || commandAvailable(command)));
    return item;
  };
  if (button.command == cmd::kBottomPanel) {
    for (const MenuRow& row : kBottomPanelMenu) {
      if (row.command == 0) {
        menu.addSeparator();
        continue;
      }
      const bool maximize = row.command == cmd::kMaximizeBottomPanel;
      // Maximize is offered only while the bottom panel is shown; the other rows depend on
      // commandAvailable alone.
      QAction* item = add(row.command, row.text, !maximize || state_.bottomPanelShown);
      if (row.command == cmd::kBottomPanel) {
        item->setCheckable(true);
        item->setChecked(state_.bottomPanelShown);
      }
    }
  } else if (button.command == cmd::kSplitRight) {
    add(cmd::kSplitRight, u"Split &Right", state_.documentActive);
    add(cmd::kSplitDown, u"Split &Down", state_.documentActive);
    add(cmd::kCloseSplit, u"&Close Split", true);
  } else {
    // For a button with no menu defined here this leaves before an empty menu could pop up.
    return;
  }
  const QPoint corner = mapToGlobal(button.rect.bottomLeft());
  sendCommand(ui::trackPopupMenu(menu, ui::kTrackReturnCommand, corner.x(), corner.y(), this));
}

}  // namespace qv::app
