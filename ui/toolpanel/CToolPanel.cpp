// The tool panel's views, selection, commands and menus; the header's layout and painting are in
// CToolPanelHeader.cpp.

#include "ui/toolpanel/CToolPanel.h"

#include <QAction>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>

#include "ui/base/CommandEvent.h"
#include "ui/base/QtText.h"
#include "ui/icons/Glyph.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/Theme.h"
#include "ui/toolpanel/ToolPanelButton.h"

namespace qv::app {
namespace {

constexpr char16_t kPanelGlyphCollapse = ui::kGlyphMinimize;
constexpr char16_t kPanelGlyphExpand = ui::kGlyphRestore;
constexpr char16_t kPanelGlyphMaximize = ui::kGlyphChevronUp;
constexpr char16_t kPanelGlyphRestore = ui::kGlyphChevronDown;
constexpr char16_t kPanelGlyphHide = ui::kGlyphClose;
constexpr char16_t kPanelGlyphMore = ui::kGlyphMore;
constexpr char16_t kPanelGlyphMoreActions = ui::kGlyphChevronDown;

constexpr std::u16string_view kCollapseTip = u"Collapse panel (tabs only)";
constexpr std::u16string_view kExpandTip = u"Expand panel";
constexpr std::u16string_view kMaximizeTip = u"Maximize panel";
constexpr std::u16string_view kRestoreTip = u"Restore panel size";

}  // namespace

CToolPanel::CToolPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(kWindowClass));
  // Without tracking Qt reports moves only while a mouse button is down, and the tabs would show
  // no hover.
  setMouseTracking(true);
  OnCreate();
}

CToolPanel::~CToolPanel() {
  // The views go first: a view's window is a child of the panel, and a view may be its own window.
  views_.clear();
}

// setCollapsed(), setMaximized() and the menus use these buttons without a null test, so the
// constructor makes them all before anything else can be called.
void CToolPanel::OnCreate() {
  auto make = [this](int command, char16_t glyph, std::u16string_view tip, bool visible) {
    auto* b = new ToolPanelButton(command, this);
    b->setGlyph(glyph);
    b->setTip(std::u16string(tip));
    b->setVisible(visible);
    // Each button passes on its own command number, so a click takes the same path as a
    // CommandEvent.
    connect(b, &QAbstractButton::clicked, this, [this, command] { OnCommand(command); });
    return b;
  };
  collapse_ = make(kCmdCollapse, kPanelGlyphCollapse, kCollapseTip, true);
  maximize_ = make(kCmdMaximize, kPanelGlyphMaximize, kMaximizeTip, true);
  hide_ = make(kCmdHide, kPanelGlyphHide, u"Hide panel (Ctrl+J)", true);
  moreTools_ = make(kCmdMoreTools, kPanelGlyphMore, u"", false);
  moreActions_ = make(kCmdMoreActions, kPanelGlyphMoreActions, u"More actions", false);
  // Action buttons have consecutive numbers: button 2 sends kCmdFirstAction + 2, from which
  // OnCommand() works out slot 2 again.
  for (int i = 0; i < kActionButtonCount; ++i)
    actionButtons_[i] = make(kCmdFirstAction + i, kPanelGlyphMore, u"", false);
}

ToolPanelButton* CToolPanel::button(int command) const {
  switch (command) {
    case kCmdCollapse:
      return collapse_;
    case kCmdMaximize:
      return maximize_;
    case kCmdHide:
      return hide_;
    case kCmdMoreTools:
      return moreTools_;
    case kCmdMoreActions:
      return moreActions_;
    default:
      if (command >= kCmdFirstAction && command < kCmdFirstAction + kActionButtonCount)
        return actionButtons_[command - kCmdFirstAction];
      return nullptr;
  }
}

void CToolPanel::addView(std::unique_ptr<IToolView> view) {
  if (!view) return;
  // The plain pointer stays good after the move below: only the unique_ptr moves into the vector,
  // not the view.
  IToolView* added = view.get();
  added->actionsChanged = [this, added] {
    // A change in a view that is not selected leaves the header alone; its actions are read when
    // it is selected.
    if (currentView() == added) refreshActiveView();
  };
  views_.push_back(std::move(view));
  // tabRects_ grows along with views_, since both are indexed by tab number. The new rectangle is
  // empty, and hitTestTab() passes over empty ones.
  tabRects_.emplace_back();
}

// Null while active_ names no view, so callers have to test the result.
IToolView* CToolPanel::currentView() const {
  if (active_ < 0 || active_ >= static_cast<int>(views_.size())) return nullptr;
  return views_[active_].get();
}

std::u16string CToolPanel::currentKey() const {
  const IToolView* view = currentView();
  return view != nullptr ? std::u16string(view->toolKey()) : std::u16string();
}

// A key that no view has selects the first view. The loop does not stop at a match, so of two
// views with one key the later is taken.
void CToolPanel::selectView(std::u16string_view key) {
  if (views_.empty()) return;
  int index = 0;
  for (std::size_t i = 0; i < views_.size(); ++i) {
    if (views_[i]->toolKey() == key) index = static_cast<int>(i);
  }
  if (index != active_) {
    // The old view is hidden and switched off before active_ changes, because currentView() goes
    // by active_.
    if (IToolView* old = currentView()) {
      if (QWidget* window = old->window()) window->hide();
      // Views hear of their active state only while the panel is shown; setShown() tells the
      // current one when that changes.
      if (shown_) old->setActive(false);
    }
    active_ = index;
    IToolView& view = *views_[index];
    // Views make their windows on first selection, so that unused ones cost nothing.
    if (view.window() == nullptr) view.createWindow(this);
    if (shown_) view.setActive(true);
    if (callbacks_.viewSelected) callbacks_.viewSelected(view.toolKey());
  }
  // Runs for a view that is already selected as well, so selecting it again renews the header.
  refreshActiveView();
  // Looked up again instead of kept from above, because the viewSelected callback has run since
  // and may have changed the selection.
  if (IToolView* view = currentView()) {
    if (QWidget* window = view->window()) window->show();
  }
}

void CToolPanel::refreshActiveView() {
  const IToolView* view = currentView();
  // visibleActions_ and overflowActions_ hold indexes into this list, so the header is laid out
  // again as soon as the list is replaced.
  actions_ = view != nullptr ? view->headerActions() : std::vector<HeaderAction>();
  layoutHeader();
  update(0, 0, width(), ui::currentTheme().scale(kHeaderHeight));
}

void CToolPanel::focusCurrentView() {
  if (IToolView* view = currentView()) view->focus();
}

void CToolPanel::setShown(bool shown) {
  // A repeated call stops here, so a view is not switched on or off twice in a row.
  if (shown == shown_) return;
  shown_ = shown;
  IToolView* view = currentView();
  if (view != nullptr && view->window() != nullptr) view->setActive(shown);
}

// Records the state and lets the button offer the opposite one: a collapsed panel shows the expand
// glyph and tip. A click does not set the flag itself; OnCommand() only runs the toggleCollapse
// callback.
void CToolPanel::setCollapsed(bool collapsed) {
  collapsed_ = collapsed;
  collapse_->setGlyph(collapsed ? kPanelGlyphExpand : kPanelGlyphCollapse);
  collapse_->setTip(std::u16string(collapsed ? kExpandTip : kCollapseTip));
}

// Works like setCollapsed(): the glyph and tip show what the next click will do, not the present
// state.
void CToolPanel::setMaximized(bool maximized) {
  maximized_ = maximized;
  maximize_->setGlyph(maximized ? kPanelGlyphRestore : kPanelGlyphMaximize);
  maximize_->setTip(std::u16string(maximized ? kRestoreTip : kMaximizeTip));
}

void CToolPanel::applyTheme() {
  for (const auto& view : views_) {
    // A view that was not selected yet may have no window, and so nothing to colour.
    if (view->window() != nullptr) view->applyTheme();
  }
  update();
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->update();
}

void CToolPanel::OnCommand(int id) {
  switch (id) {
    case kCmdMaximize:
      if (callbacks_.toggleMaximize) callbacks_.toggleMaximize();
      return;
    case kCmdHide:
      if (callbacks_.hidePanel) callbacks_.hidePanel();
      return;
    case kCmdCollapse:
      if (callbacks_.toggleCollapse) callbacks_.toggleCollapse();
      return;
    case kCmdMoreTools:
      moreToolsMenu();
      return;
    case kCmdMoreActions:
      moreActionsMenu();
      return;
    default:
      break;
  }
  // The slot counts the visible buttons, not the actions. With visibleActions_ holding 0 and 2,
  // the command kCmdFirstAction + 1 is slot 1 and runs the action at index 2. Numbers outside the
  // list are dropped.
  const int slot = id - kCmdFirstAction;
  if (slot < 0 || slot >= static_cast<int>(visibleActions_.size())) return;
  IToolView* view = currentView();
  if (view == nullptr) return;
  // A copy: running the action may refresh the header and replace the list.
  const std::int32_t actionId = actions_[visibleActions_[slot]].id;
  view->runHeaderAction(actionId);
}

void CToolPanel::clickTab(int index) {
  if (index < 0 || index >= static_cast<int>(views_.size())) return;
  // A click on a folded panel opens it as well.
  if (collapsed_ && callbacks_.toggleCollapse) callbacks_.toggleCollapse();
  // A copy: the callback may add views or run code that outlives this call's reference.
  const std::u16string key(views_[index]->toolKey());
  selectView(key);
  // Comes after the selection, as it gives the focus to whichever view is current by then.
  focusCurrentView();
}

int CToolPanel::runMenu(QMenu& menu, QPoint screen, std::uint32_t flags) {
  // A menuRunner, when set, answers in place of the real menu, so the callers check the number
  // they get back against their lists.
  if (menuRunner) return menuRunner(menu, screen, flags);
  return ui::trackPopupMenu(menu, flags, screen.x(), screen.y(), this);
}

void CToolPanel::moreToolsMenu() {
  if (hiddenTabs_.empty()) return;
  QMenu menu(this);
  for (const int index : hiddenTabs_) {
    const IToolView& view = *views_[index];
    std::u16string text = view.title();
    if (const std::u16string badge = view.badge(); !badge.empty()) text += u"  (" + badge + u")";
    // The id is the view's index plus 1, which keeps 0 free for a menu closed without a choice.
    // The view at index 3 gets id 4 and comes back as clickTab(3).
    ui::addMenuCommand(menu, index + 1, text);
  }
  const QRect r = moreTools_->geometry();
  const int chosen = runMenu(menu, mapToGlobal(QPoint(r.left(), r.bottom() + 1)), ui::kTrackReturnCommand);
  if (chosen >= 1 && chosen <= static_cast<int>(views_.size())) clickTab(chosen - 1);
}

void CToolPanel::moreActionsMenu() {
  if (overflowActions_.empty()) return;
  QMenu menu(this);
  for (const int index : overflowActions_) {
    const HeaderAction& action = actions_[index];
    QAction* item =
        ui::addMenuCommand(menu, index + 1, action.menuText.empty() ? action.tooltip : action.menuText);
    // An action that is off is not made checkable at all, so it appears as a plain command and not
    // as something to tick.
    item->setCheckable(action.checked);
    item->setChecked(action.checked);
    item->setEnabled(action.enabled);
  }
  const QRect r = moreActions_->geometry();
  // The menu is aligned to the right at the button's lower right corner. The 1 is added because
  // right() and bottom() name the last pixel inside the button.
  const int chosen = runMenu(menu, mapToGlobal(QPoint(r.right() + 1, r.bottom() + 1)),
                             ui::kTrackRightAlign | ui::kTrackReturnCommand);
  // The action list may have been replaced while the menu was open, so the choice is checked
  // against its present size.
  if (chosen < 1 || chosen > static_cast<int>(actions_.size())) return;
  const HeaderAction& action = actions_[chosen - 1];
  IToolView* view = currentView();
  // The menu only offers the overflow; a greyed item never runs, whatever answered the menu.
  if (view == nullptr || !action.enabled) return;
  // Copied because `action` refers into actions_, which refreshActiveView() replaces.
  const std::int32_t actionId = action.id;
  view->runHeaderAction(actionId);
}

bool CToolPanel::event(QEvent* event) {
  if (event->type() == ui::CommandEvent::eventType()) {
    OnCommand(static_cast<ui::CommandEvent*>(event)->command());
    return true;
  }
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = hitTestTab(help->pos());
    // tooltipText_ belongs to the tab in hover_, so a pointer over a different tab must not show
    // it.
    if (index >= 0 && index == hover_ && !tooltipText_.empty()) {
      // Qt takes the tip away once the pointer leaves the rectangle given here, the tab's own.
      QToolTip::showText(help->globalPos(), ui::toQString(tooltipText_), this, tabRects_[index]);
    } else {
      QToolTip::hideText();
      // An ignored tooltip event goes on to the parent widget, which may have a tip for this
      // place.
      event->ignore();
    }
    return true;
  }
  return QWidget::event(event);
}

int CToolPanel::hitTestTab(QPoint point) const {
  for (std::size_t i = 0; i < tabRects_.size(); ++i) {
    if (!tabRects_[i].isEmpty() && tabRects_[i].contains(point)) return static_cast<int>(i);
  }
  return -1;
}

void CToolPanel::setHover(int index) {
  if (index == hover_) return;
  // Set before updateTabTooltip(), which reads the text of the tab in hover_.
  hover_ = index;
  update(0, 0, width(), ui::currentTheme().scale(kHeaderHeight));
  updateTabTooltip();
}

void CToolPanel::updateTabTooltip() {
  tooltipText_.clear();
  if (hover_ >= 0 && hover_ < static_cast<int>(views_.size())) tooltipText_ = views_[hover_]->description();
  // A tab without a description, or no tab at all, must not leave the previous tab's tip on the
  // screen.
  if (tooltipText_.empty()) QToolTip::hideText();
}

void CToolPanel::mouseMoveEvent(QMouseEvent* event) {
  const int index = hitTestTab(event->position().toPoint());
  setHover(index);
  if (index >= 0) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
  QWidget::mouseMoveEvent(event);
}

void CToolPanel::leaveEvent(QEvent* event) {
  // No move event follows once the pointer has left, so the hover is cleared here; -1 stands for
  // no tab.
  setHover(-1);
  unsetCursor();
  QWidget::leaveEvent(event);
}

void CToolPanel::mousePressEvent(QMouseEvent* event) {
  // Other buttons get Qt's usual handling. A left press ends here even beside the tabs: the event
  // stays accepted and does not go on to the parent.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const int index = hitTestTab(event->position().toPoint());
  if (index >= 0) clickTab(index);
}

}  // namespace qv::app
