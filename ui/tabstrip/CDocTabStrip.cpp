/*
 * Keeps a list of tab items, places them in one row and turns mouse input on that row into
 * callbacks. setTabs, resizing and scrolling end in layout(), which fills tabRects_ in step with
 * tabs_ and leaves an empty rectangle for a tab scrolled out of view. Hit testing, tooltips,
 * dragging and painting read those rectangles, so they are right only after layout() has run. A
 * left press is kept in pressed_ and dragCandidate_, moves may turn it into a drag, and the
 * release ends it as a move, a close or nothing.
 */
#include "ui/tabstrip/CDocTabStrip.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "ui/base/QtText.h"
#include "ui/base/RectEdges.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// Unscaled room for the two compact buttons: 26 for kNewButton plus 16 for kNewMenuButton. Change
// the three together.
constexpr int kCompactButtonsRoom = 42;
constexpr int kOverflowButton = 24;
constexpr int kNewButton = 26;
constexpr int kNewMenuButton = 16;
constexpr int kMinTabWidth = 96;
constexpr int kMaxTabWidth = 240;
// measureTab adds these rooms, and the painter takes the same amounts from the title: 10 for the
// unread dot, 18 for the history button, and as chrome 10 + 26 = 36 compact or 24 + 26 = 50
// otherwise. If the two sides differ, titles are cut although they were measured to fit.
constexpr int kUnreadRoom = 10;
constexpr int kHistoryRoom = 18;
constexpr int kTabChromeCompact = 36;
constexpr int kTabChrome = 50;
constexpr int kCompactHeight = 26;
constexpr int kStripHeight = 32;
constexpr int kZoneInset = 6;
constexpr int kHistoryLeft = 22;
constexpr int kHistoryRight = 40;
constexpr int kCloseLeft = 26;
constexpr int kCloseRight = 4;

int scale(int n) {
  return ui::currentTheme().scale(n);
}

}  // namespace

CDocTabStrip::CDocTabStrip(QWidget* parent, bool compact) : QWidget(parent), compact_(compact) {
  // Without tracking, Qt sends moves only while a button is down and nothing would light up under
  // the pointer.
  setMouseTracking(true);
  // Qt no longer clears the background before a paint, so OnPaint has to fill the whole strip
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CDocTabStrip::setActivePane(bool active) {
  if (activePane_ == active) return;
  activePane_ = active;
  update();
}

// The wanted index may lie past the end and is lowered to the last tab: 7 with three tabs gives 2.
// An unchanged list and index return early, so an owner can call this often without causing
// repaints.
void CDocTabStrip::setTabs(std::vector<DocTabItem> tabs, std::size_t wantedActive) {
  const int active = tabs.empty() ? 0 : static_cast<int>(std::min(wantedActive, tabs.size() - 1));
  if (tabs == tabs_ && active == activeIndex_) return;
  tabs_ = std::move(tabs);
  // Set before layout(), because measureTab gives the active tab the bold font and so a different
  // width.
  activeIndex_ = active;
  layout();
  const std::uint32_t key = tabs_.empty() ? 0 : tabs_[static_cast<std::size_t>(active)].key;
  // The row scrolls to the active tab only when another document became active. A new title or
  // badge on the same document leaves the user's scroll position, apart from what layout() itself
  // corrects.
  if (key != activeKey_) {
    activeKey_ = key;
    ensureTabVisible(active);
  }
  update();
}

// An ordinary strip without tabs asks for no height; a compact one keeps its height because its
// buttons remain usable.
int CDocTabStrip::preferredHeight() const {
  if (compact_) return scale(kCompactHeight);
  return tabs_.empty() ? 0 : scale(kStripHeight);
}

void CDocTabStrip::setDropMarker(int index, bool valid) {
  if (valid) index = std::min(index, static_cast<int>(tabs_.size()));
  // Each invalid marker becomes -1, so repeated invalid calls compare equal below and cause no
  // repaint.
  if (!valid) index = -1;
  if (index == markerIndex_ && valid == markerValid_) return;
  markerIndex_ = index;
  markerValid_ = valid;
  update();
}

// Finds the first shown tab whose middle lies right of x. Scrolled-out tabs have empty rectangles
// and are skipped.
int CDocTabStrip::tabIndexRightOf(int x) const {
  for (std::size_t i = 0; i < tabRects_.size(); ++i) {
    const QRect& r = tabRects_[i];
    if (!r.isEmpty() && r.x() + r.width() / 2 > x) return static_cast<int>(i);
  }
  return -1;
}

// With three tabs 100 wide, x = 120 is left of the second tab's middle at 150 and gives 1, while x
// = 160 gives 2. Beyond the last shown middle the answer is the place just after the last shown
// tab, not the end of the list, when tabs are hidden to the right.
int CDocTabStrip::insertionIndexAt(int x) const {
  if (tabs_.empty()) return -1;
  if (const int index = tabIndexRightOf(x); index >= 0) return index;
  for (std::size_t i = tabRects_.size(); i-- > 0;)
    if (!tabRects_[i].isEmpty()) return static_cast<int>(i) + 1;
  return static_cast<int>(tabs_.size());
}

int CDocTabStrip::measureTab(int index) const {
  const DocTabItem& tab = tabs_.at(static_cast<std::size_t>(index));
  const ui::Theme& theme = ui::currentTheme();
  const bool bold = index == activeIndex_ && !compact_;
  const ui::ThemeFont& font = bold ? theme.uiBoldFont : theme.uiFont;
  // The painter elides against the title's exact width: a width rounded down would cut a title that fits.
  const qreal exact = QFontMetricsF(font ? *font : this->font()).horizontalAdvance(ui::toQString(tab.title));
  // An advance of 100.2 becomes 101; with the ordinary chrome of 50 at scale 1 the tab is 151
  // wide, inside the limits of 96 and 240.
  int width = static_cast<int>(std::ceil(exact));
  if (tab.unreadAlerts) width += scale(kUnreadRoom);
  if (tab.historyState != 0) width += scale(kHistoryRoom);
  width += scale(compact_ ? kTabChromeCompact : kTabChrome);
  return std::clamp(width, scale(kMinTabWidth), scale(kMaxTabWidth));
}

void CDocTabStrip::placeCompactButtons(int x) {
  if (!compact_) return;
  const int h = height();
  newRect_ = QRect(x, 0, scale(kNewButton), h);
  newMenuRect_ = QRect(ui::rightEdge(newRect_), 0, scale(kNewMenuButton), h);
}

// Recomputes each rectangle from the current size, fonts and firstVisible_. It may correct
// firstVisible_ but requests no repaint; that is left to the callers.
void CDocTabStrip::layout() {
  const int w = width();
  const int h = height();
  tabRects_.assign(tabs_.size(), QRect());
  scrollLeftRect_ = scrollRightRect_ = listRect_ = newRect_ = newMenuRect_ = QRect();
  int room = compact_ ? std::max(0, w - scale(kCompactButtonsRoom)) : w;
  if (tabs_.empty()) {
    placeCompactButtons(0);
    return;
  }
  std::vector<int> widths(tabs_.size());
  for (std::size_t i = 0; i < tabs_.size(); ++i) widths[i] = measureTab(static_cast<int>(i));
  const long long total = std::accumulate(widths.begin(), widths.end(), 0LL);
  overflow_ = total > room;
  if (overflow_) {
    // The three overflow buttons take their room from the tabs. At scale 1, four tabs of 150 in a
    // strip of 500 need 600, so they overflow and 428 remains: two tabs fit, and the third would
    // end at 450.
    room = std::max(0, room - 3 * scale(kOverflowButton));
  } else {
    firstVisible_ = 0;
  }
  const int last = static_cast<int>(tabs_.size()) - 1;
  firstVisible_ = std::clamp(firstVisible_, 0, last);
  // Scroll back while the tab before the first shown one fits with everything after it.
  while (firstVisible_ > 0) {
    const long long tail = std::accumulate(widths.begin() + firstVisible_ - 1, widths.end(), 0LL);
    if (tail > room) break;
    --firstVisible_;
  }
  int x = 0;
  int rowEnd = 0;
  for (int i = firstVisible_; i <= last; ++i) {
    const int tabWidth = widths[static_cast<std::size_t>(i)];
    // The first shown tab is placed even when it is wider than the room, and the next line cuts it
    // to fit. Otherwise a narrow strip would show no tab at all.
    if (x + tabWidth > room && i != firstVisible_) break;
    const int right = std::min(x + tabWidth, room);
    tabRects_[static_cast<std::size_t>(i)] = ui::rectFromEdges(x, 0, right, h);
    rowEnd = std::max(rowEnd, right);
    x += tabWidth;
  }
  if (overflow_) {
    const int button = scale(kOverflowButton);
    scrollLeftRect_ = QRect(room, 0, button, h);
    scrollRightRect_ = QRect(room + button, 0, button, h);
    listRect_ = QRect(room + 2 * button, 0, button, h);
    rowEnd = room + 3 * button;
  }
  // In a compact strip 400 wide that overflows, the room is 358, then 286 for tabs; the overflow
  // buttons end at 358 and the compact ones fill 358 to 400.
  placeCompactButtons(rowEnd);
}

// Rectangles are cached, so a change of font or scale that comes without new tabs or a resize
// needs this call.
void CDocTabStrip::relayout() {
  layout();
  update();
}

// Does nothing unless the row overflows, since otherwise all tabs are placed. A tab to the left
// becomes the first shown; for one to the right the row advances one tab at a time until layout()
// gives it a rectangle.
void CDocTabStrip::ensureTabVisible(int index) {
  if (!overflow_ || index < 0 || index >= static_cast<int>(tabs_.size())) return;
  if (index < firstVisible_) firstVisible_ = index;
  layout();
  // The count bounds the loop: with no room at all the rectangle stays empty however far the row
  // scrolls.
  for (std::size_t tries = 0; tries < tabs_.size() && tabRects_[static_cast<std::size_t>(index)].isEmpty();
       ++tries) {
    ++firstVisible_;
    layout();
  }
  layout();
}

void CDocTabStrip::scrollTabs(int step) {
  if (!overflow_ || tabs_.empty()) return;
  firstVisible_ = std::clamp(firstVisible_ + step, 0, static_cast<int>(tabs_.size()) - 1);
  // layout() takes back a step that would leave free room at the end, so scrolling right stops
  // once the last tab is shown.
  layout();
  update();
}

// Gives an empty rectangle for a bad index, a compact strip, a tab without history state or a
// hidden tab, so callers can test the result instead of repeating these conditions.
QRect CDocTabStrip::historyButtonRect(int index) const {
  if (index < 0 || index >= static_cast<int>(tabs_.size()) || compact_) return QRect();
  if (tabs_[static_cast<std::size_t>(index)].historyState == 0) return QRect();
  const QRect& r = tabRects_[static_cast<std::size_t>(index)];
  if (r.isEmpty()) return QRect();
  return ui::rectFromEdges(r.x() + scale(kHistoryLeft), r.y() + scale(kZoneInset),
                           r.x() + scale(kHistoryRight), ui::bottomEdge(r) - scale(kZoneInset));
}

QRect CDocTabStrip::closeZoneRect(int index) const {
  // Unlike historyButtonRect, a bad index throws here; callers pass an index they have checked or
  // got from a hit.
  const QRect& r = tabRects_.at(static_cast<std::size_t>(index));
  if (r.isEmpty()) return QRect();
  return ui::rectFromEdges(ui::rightEdge(r) - scale(kCloseLeft), r.y() + scale(kZoneInset),
                           ui::rightEdge(r) - scale(kCloseRight), ui::bottomEdge(r) - scale(kZoneInset));
}

CDocTabStrip::Hit CDocTabStrip::hitTest(QPoint point) const {
  if (newRect_.contains(point)) return {HitPart::New, -1};
  if (newMenuRect_.contains(point)) return {HitPart::NewMenu, -1};
  if (overflow_) {
    if (scrollLeftRect_.contains(point)) return {HitPart::ScrollLeft, -1};
    if (scrollRightRect_.contains(point)) return {HitPart::ScrollRight, -1};
    if (listRect_.contains(point)) return {HitPart::List, -1};
  }
  for (std::size_t i = 0; i < tabRects_.size(); ++i) {
    const QRect& r = tabRects_[i];
    if (r.isEmpty() || !r.contains(point)) continue;
    const int index = static_cast<int>(i);
    // The history and close zones lie inside the tab's rectangle, so they are tested before the
    // tab itself or they could never be hit.
    if (historyButtonRect(index).contains(point)) return {HitPart::History, index};
    if (closeZoneRect(index).contains(point)) return {HitPart::Close, index};
    return {HitPart::Tab, index};
  }
  return {};
}

// Resets press and drag together but does not repaint; callers that need the marker or pressed
// look gone call update().
void CDocTabStrip::clearPress() {
  pressed_ = Hit{};
  dragCandidate_ = -1;
  dropIndex_ = -1;
  dragging_ = false;
  capturing_ = false;
}

void CDocTabStrip::OnSize() {
  // layout() comes first because ensureTabVisible relies on a fresh overflow_. A resize brings the
  // active tab back into view even if the user had scrolled away.
  layout();
  if (!tabs_.empty()) ensureTabVisible(activeIndex_);
}

void CDocTabStrip::OnLButtonDown(QPoint point) {
  if (callbacks_.activatePane) callbacks_.activatePane();
  const Hit hit = hitTest(point);
  const auto keyOf = [this](int index) { return tabs_.at(static_cast<std::size_t>(index)).key; };
  switch (hit.part) {
    case HitPart::Tab:
      // Selection happens on the press, so a drag that follows moves the tab that is already
      // selected.
      if (callbacks_.selectTab) callbacks_.selectTab(keyOf(hit.index));
      pressed_ = hit;
      dragCandidate_ = hit.index;
      downPoint_ = point;
      capturing_ = true;
      break;
    case HitPart::Close:
      // Only the press is noted; OnLButtonUp closes the tab if the button is released on the same
      // zone, so moving away first cancels.
      pressed_ = hit;
      capturing_ = true;
      update();
      break;
    case HitPart::ScrollLeft:
      scrollTabs(-1);
      break;
    case HitPart::ScrollRight:
      scrollTabs(+1);
      break;
    case HitPart::List:
      showTabListMenu();
      break;
    case HitPart::New:
      if (callbacks_.newTab) callbacks_.newTab();
      break;
    case HitPart::NewMenu:
      if (callbacks_.newTabMenu)
        callbacks_.newTabMenu(screenPoint(QPoint(newRect_.x(), ui::bottomEdge(newRect_))));
      break;
    case HitPart::History: {
      // The key and the button's place are read before selectTab, since selecting can replace the
      // tabs or change widths through the bold font.
      const std::uint32_t key = keyOf(hit.index);
      const QRect button = historyButtonRect(hit.index);
      if (callbacks_.selectTab) callbacks_.selectTab(key);
      if (callbacks_.historyMenu)
        callbacks_.historyMenu(key, screenPoint(QPoint(button.x(), ui::bottomEdge(button))));
      break;
    }
    case HitPart::None:
      break;
  }
}

void CDocTabStrip::OnMouseMove(QPoint point) {
  // The owner may have replaced the tabs while the button was down.
  if (dragCandidate_ >= static_cast<int>(tabs_.size())) clearPress();
  if (dragCandidate_ >= 0 && capturing_) {
    const int threshold = QApplication::startDragDistance();
    // Along the strip the tab is reordered here; once the pointer leaves the strip the owner takes the
    // drag over (it may move the tab to another pane, a new split or another window).
    const bool leftStrip = point.y() < -threshold || point.y() > height() + threshold;
    if (leftStrip && callbacks_.dragTabOut) {
      const std::uint32_t key = tabs_.at(static_cast<std::size_t>(dragCandidate_)).key;
      // The press is dropped before the owner is called, so a later release cannot also move the
      // tab within this strip.
      clearPress();
      update();
      callbacks_.dragTabOut(key);
      return;
    }
    const bool passed = std::abs(point.x() - downPoint_.x()) > threshold;
    // Once started, a drag continues even when the pointer returns close to the press point.
    if (dragging_ || passed) {
      dragging_ = true;
      const int right = tabIndexRightOf(point.x());
      const int drop = right >= 0 ? right : static_cast<int>(tabs_.size());
      if (drop != dropIndex_) {
        dropIndex_ = drop;
        update();
      }
      return;
    }
  }
  hover(point);
}

void CDocTabStrip::hover(QPoint point) {
  const Hit hit = hitTest(point);
  if (hit.part == hover_.part && hit.index == hover_.index) return;
  const auto onCompact = [](HitPart part) { return part == HitPart::New || part == HitPart::NewMenu; };
  // The tooltip goes when the pointer reaches another tab, not when it moves between the title and
  // the close zone of one tab. The compact buttons need their own test because they share index -1
  // with empty space.
  if (hit.index != hover_.index || onCompact(hit.part) != onCompact(hover_.part)) {
    QToolTip::hideText();
    tooltipTarget_ = onCompact(hit.part) ? -2 : hit.index;
  }
  hover_ = hit;
  update();
}

void CDocTabStrip::OnLButtonUp(QPoint point) {
  const Hit hit = hitTest(point);
  const Hit pressed = pressed_;
  const int dragged = dragCandidate_;
  const int drop = dropIndex_;
  const bool wasDragging = dragging_;
  // The state is copied and then cleared before any callback runs, so a callback that opens a menu
  // or replaces the tabs meets no half-finished press.
  clearPress();
  const int count = static_cast<int>(tabs_.size());
  // The drop index counts gaps with the dragged tab still in place, so the gaps on both sides of
  // it mean no move. Dragging tab 1 to gap 3 gives new index 2, because taking the tab out shifts
  // the later ones left; dragging tab 3 to gap 0 gives 0.
  if (wasDragging && dragged >= 0 && dragged < count && drop >= 0 && drop <= count && drop != dragged &&
      drop != dragged + 1) {
    if (callbacks_.moveTab)
      callbacks_.moveTab(tabs_[static_cast<std::size_t>(dragged)].key, drop > dragged ? drop - 1 : drop);
  } else if (!wasDragging && pressed.part == HitPart::Close && hit.part == HitPart::Close &&
             hit.index == pressed.index && hit.index < count) {
    if (callbacks_.closeTab) callbacks_.closeTab(tabs_[static_cast<std::size_t>(hit.index)].key);
  }
  update();
}

void CDocTabStrip::OnMButtonUp(QPoint point) {
  const Hit hit = hitTest(point);
  if ((hit.part == HitPart::Tab || hit.part == HitPart::Close) && callbacks_.closeTab)
    callbacks_.closeTab(tabs_.at(static_cast<std::size_t>(hit.index)).key);
}

void CDocTabStrip::OnRButtonUp(QPoint point) {
  const Hit hit = hitTest(point);
  if (hit.part == HitPart::New || hit.part == HitPart::NewMenu) {
    if (callbacks_.newTabMenu) callbacks_.newTabMenu(screenPoint(point));
  } else if (hit.part == HitPart::Tab || hit.part == HitPart::Close) {
    if (callbacks_.tabMenu)
      callbacks_.tabMenu(tabs_.at(static_cast<std::size_t>(hit.index)).key, screenPoint(point));
  }
}

void CDocTabStrip::OnMouseWheel(int delta) {
  // Each wheel event scrolls by one tab whatever the size of its delta; a negative delta goes to
  // later tabs.
  scrollTabs(delta <= 0 ? +1 : -1);
}

void CDocTabStrip::OnMouseLeave() {
  if (hover_.part == HitPart::None) return;
  hover_ = Hit{};
  update();
}

void CDocTabStrip::OnCaptureChanged() {
  // Hiding or deactivating the window also ends up here with no press under way, and then nothing
  // needs repainting.
  if (!dragging_ && pressed_.part == HitPart::None) return;
  clearPress();
  update();
}

std::u16string CDocTabStrip::OnGetTooltipText(int target) const {
  if (target == -2) return compactTooltip_;
  if (target >= 0 && target < static_cast<int>(tabs_.size()) && callbacks_.tabTooltip)
    return callbacks_.tabTooltip(tabs_[static_cast<std::size_t>(target)].key);
  return {};
}

void CDocTabStrip::showTabListMenu() {
  QMenu menu(this);
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    // Command ids start at 1, so tab i has id i + 1 and a result of 0 selects nothing. The menu
    // lists hidden tabs too.
    QAction* item = ui::addMenuCommand(menu, static_cast<int>(i) + 1, ui::escapeMenuText(tabs_[i].title));
    item->setCheckable(true);
    item->setChecked(static_cast<int>(i) == activeIndex_);
  }
  const QPoint corner = screenPoint(QPoint(ui::rightEdge(listRect_), ui::bottomEdge(listRect_)));
  const int chosen =
      ui::trackPopupMenu(menu, ui::kTrackRightAlign | ui::kTrackReturnCommand, corner.x(), corner.y(), this);
  // The range is checked against the current tabs, which may have changed while the menu was open.
  if (chosen >= 1 && chosen <= static_cast<int>(tabs_.size()) && callbacks_.selectTab)
    callbacks_.selectTab(tabs_[static_cast<std::size_t>(chosen - 1)].key);
}

bool CDocTabStrip::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ToolTip: {
      auto* help = static_cast<QHelpEvent*>(event);
      const Hit hit = hitTest(help->pos());
      const bool onCompact = hit.part == HitPart::New || hit.part == HitPart::NewMenu;
      const int target = onCompact ? -2 : hit.index;
      const std::u16string text = OnGetTooltipText(target);
      if (text.empty()) {
        QToolTip::hideText();
      } else {
        // A target of -1 gave an empty text above, so at() gets a real tab index here. Qt hides
        // the tip when the pointer leaves this area.
        const QRect area =
            onCompact ? newRect_.united(newMenuRect_) : tabRects_.at(static_cast<std::size_t>(target));
        QToolTip::showText(help->globalPos(), ui::toQString(text), this, area);
      }
      return true;
    }
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
      // The press or drag lost the mouse: the window kit's capture change.
      OnCaptureChanged();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void CDocTabStrip::paintEvent(QPaintEvent*) {
  OnPaint();
}

void CDocTabStrip::resizeEvent(QResizeEvent*) {
  OnSize();
}

void CDocTabStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnLButtonDown(event->position().toPoint());
}

// A double click is the second press of a pair; the strip gives it no meaning of its own.
void CDocTabStrip::mouseDoubleClickEvent(QMouseEvent* event) {
  // QWidget's default handler would treat this as another press. The release that follows finds no
  // press recorded and does nothing beyond a repaint.
  event->accept();
}

void CDocTabStrip::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) OnLButtonUp(point);
  if (event->button() == Qt::MiddleButton) OnMButtonUp(point);
  if (event->button() == Qt::RightButton) OnRButtonUp(point);
}

void CDocTabStrip::mouseMoveEvent(QMouseEvent* event) {
  OnMouseMove(event->position().toPoint());
}

void CDocTabStrip::wheelEvent(QWheelEvent* event) {
  OnMouseWheel(event->angleDelta().y());
}

void CDocTabStrip::leaveEvent(QEvent*) {
  OnMouseLeave();
}

}  // namespace qv::app
