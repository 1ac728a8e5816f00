/*
 * Runs one pane: a tab strip, an optional find bar below it, and three document views of which one
 * is shown. The host owns the list of tabs and the active one; layoutTabs copies the keys from it,
 * picks the view for the active document's kind and hands over to setDocumentView and
 * resizeTabStrip. User actions go the other way, from strip callbacks and watched clicks to the
 * host. Code that changes the host's tabs must therefore call layoutTabs to make the pane follow.
 */
#include "ui/tabgroup/CTabGroupView.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "ui/fonts/PaintHelpers.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr int kFindBarHeight = 34;

// The enum value is the position in views_, so the order of the views in the constructor must
// match DocumentKind.
std::size_t indexOf(DocumentKind kind) {
  return static_cast<std::size_t>(kind);
}

bool activatingButton(Qt::MouseButton button) {
  return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

// Anything but an event log or a metrics view is shown by the log view.
DocumentKind knownKind(DocumentKind kind) {
  return kind == DocumentKind::EventLog || kind == DocumentKind::Metrics ? kind : DocumentKind::Log;
}

}  // namespace

// The host is kept by reference and must outlive the pane. All three views must be non-null, as
// viewOf dereferences them unchecked; their windows are created later, the log view's in OnCreate
// and the others on first use.
CTabGroupView::CTabGroupView(ITabGroupHost& host, std::uint32_t paneId,
                             std::unique_ptr<IPaneDocumentView> logView,
                             std::unique_ptr<IPaneDocumentView> eventLogView,
                             std::unique_ptr<IPaneDocumentView> metricsView, QWidget* parent)
    : QWidget(parent),
      host_(host),
      paneId_(paneId),
      strip_(this),
      views_{std::move(logView), std::move(eventLogView), std::move(metricsView)} {
  setAttribute(Qt::WA_OpaquePaintEvent);
  OnCreate();
}

// The find bar is used here through a plain pointer, so it must still exist or have been detached
// with attachFindBar(nullptr).
CTabGroupView::~CTabGroupView() {
  // The find bar belongs to the workspace view, which takes it back before a pane goes; a bar left
  // here is handed back to no one rather than destroyed with the pane.
  if (findBar_ != nullptr && findBar_->window() != nullptr && findBar_->window()->parentWidget() == this)
    findBar_->window()->setParent(nullptr);
}

void CTabGroupView::OnCreate() {
  strip_.hide();
  CDocTabStrip::Callbacks callbacks;
  // The order matters: the host changes the active document first, layoutTabs then reads it back
  // and may switch views, and the focus goes last to the window that is shown by then.
  callbacks.selectTab = [this](std::uint32_t key) {
    host_.activateDocument(key);
    layoutTabs();
    host_.onViewActivated(key);
    if (QWidget* shown = currentViewWindow()) shown->setFocus();
  };
  callbacks.closeTab = [this](std::uint32_t key) { host_.closeTab(key); };
  // The tab is activated before its menu opens, so the menu appears over the document it belongs
  // to.
  callbacks.tabMenu = [this](std::uint32_t key, QPoint screen) {
    host_.activateDocument(key);
    layoutTabs();
    host_.onViewActivated(key);
    host_.showTabMenu(key, screen);
  };
  callbacks.tabTooltip = [this](std::uint32_t key) { return host_.tabTooltip(key); };
  callbacks.moveTab = [this](std::uint32_t key, std::int64_t index) { host_.moveTab(key, index); };
  callbacks.dragTabOut = [this](std::uint32_t key) { host_.startTabDrag(key); };
  callbacks.activatePane = [this] { host_.activatePane(paneId_); };
  callbacks.historyMenu = [this](std::uint32_t key, QPoint screen) { host_.previousFilesMenu(key, screen); };
  strip_.setCallbacks(std::move(callbacks));

  // The log view exists from the start because it also stands in for an empty pane, with the text
  // set here.
  IPaneDocumentView& log = viewOf(DocumentKind::Log);
  createViewWindow(log);
  log.window()->show();
  log.setEmptyText(kEmptyPaneText);
}

IPaneDocumentView& CTabGroupView::viewOf(DocumentKind kind) const {
  return *views_.at(indexOf(kind));
}

QWidget* CTabGroupView::currentViewWindow() const {
  return viewOf(kindShown_).window();
}

void CTabGroupView::createViewWindow(IPaneDocumentView& view) {
  QWidget* window = view.createWindow(this);
  view.applyTheme();
  // Covers the widgets that exist now; eventFilter picks up those added later.
  if (window != nullptr) watchClicks(*window);
}

void CTabGroupView::watchClicks(QWidget& window) {
  window.installEventFilter(this);
  // An event filter sees events of its own widget and not of that widget's children, so each
  // descendant needs one. Installing it twice is harmless: Qt keeps a single entry per filter
  // object.
  for (QWidget* child : window.findChildren<QWidget*>()) child->installEventFilter(this);
}

bool CTabGroupView::focusInViews() const {
  const QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return false;
  return std::any_of(views_.begin(), views_.end(), [focus](const std::unique_ptr<IPaneDocumentView>& view) {
    const QWidget* window = view->window();
    return window != nullptr && (window == focus || window->isAncestorOf(focus));
  });
}

std::size_t CTabGroupView::activeTabIndex() const {
  const std::optional<PaneTabs> pane = host_.findPane(paneId_);
  if (!pane || pane->keys.empty()) return 0;
  // Clamps an index beyond the end: with 3 tabs, 5 becomes 2. An unknown or empty pane gives 0, so
  // callers must check for keys before indexing.
  return std::min(pane->activeIndex, pane->keys.size() - 1);
}

// Describes the keys stored in keys_, not the host's present list; layoutTabs therefore updates
// keys_ first.
std::vector<DocTabItem> CTabGroupView::describeTabs() const {
  std::vector<DocTabItem> tabs;
  tabs.reserve(keys_.size());
  for (std::uint32_t key : keys_) {
    const TabBadges badges = host_.tabBadges(key);
    tabs.push_back(DocTabItem{key, host_.displayNameOf(key), host_.tabLive(key), badges.monitored,
                              badges.unreadAlerts, false, badges.historyState});
  }
  return tabs;
}

void CTabGroupView::layoutTabs() {
  const std::optional<PaneTabs> pane = host_.findPane(paneId_);
  // When the host does not know the pane, the last layout stays as it is.
  if (!pane) return;
  keys_ = pane->keys;
  const std::size_t active = activeTabIndex();
  strip_.setTabs(describeTabs(), active);

  // Key 0 stands for no document, and the log view then shows its empty state.
  const std::uint32_t key = keys_.empty() ? 0 : keys_[active];
  const DocumentKind kind = key == 0 ? DocumentKind::Log : knownKind(host_.documentKind(key));
  IPaneDocumentView& needed = viewOf(kind);
  if (needed.window() == nullptr) createViewWindow(needed);

  // Read before the views change: hiding the window that has the focus would move the focus away
  // and lose the answer.
  const bool hadFocus = focusInViews();
  for (const DocumentKind k : {DocumentKind::Log, DocumentKind::EventLog, DocumentKind::Metrics}) {
    IPaneDocumentView& view = viewOf(k);
    // The views not needed get key 0, so the document is held by one view at a time.
    if (view.window() != nullptr) view.setDocumentKey(k == kind ? key : 0);
  }
  setDocumentView(kind, hadFocus);
}

void CTabGroupView::setDocumentView(DocumentKind kind, bool takeFocus) {
  // Visibility and focus change with the kind; moving between two documents of one kind keeps the
  // same window.
  if (kind != kindShown_) {
    kindShown_ = kind;
    for (const DocumentKind k : {DocumentKind::Log, DocumentKind::EventLog, DocumentKind::Metrics})
      if (QWidget* window = viewOf(k).window()) window->setVisible(k == kind);
    if (takeFocus) viewOf(kind).window()->setFocus();
  }
  // Needed even when the kind stays the same, since the strip disappears with the last tab and
  // returns with the first.
  resizeTabStrip();
}

// Stacks strip, find bar and view from top to bottom. Example: a strip of 30 and an open bar of 34
// in a pane 600 high put the view at 64 with a height of 536. Hidden views get the same geometry,
// so that they fit as soon as they are shown.
void CTabGroupView::resizeTabStrip() {
  const int w = width();
  const int h = height();
  const int stripHeight = keys_.empty() ? 0 : strip_.preferredHeight();
  strip_.setGeometry(0, 0, w, stripHeight);
  strip_.setVisible(stripHeight > 0);
  int top = stripHeight;
  if (findBar_ != nullptr && findBar_->window() != nullptr) {
    QWidget* bar = findBar_->window();
    if (findBar_->isOpen()) {
      const int barHeight = ui::currentTheme().scale(kFindBarHeight);
      bar->setGeometry(0, top, w, barHeight);
      bar->show();
      top += barHeight;
    } else {
      bar->hide();
    }
  }
  for (const auto& view : views_)
    if (QWidget* window = view->window()) window->setGeometry(0, top, w, std::max(0, h - top));
}

void CTabGroupView::attachFindBar(IFindBar* findBar) {
  if (findBar_ != nullptr && findBar_ != findBar && findBar_->window() != nullptr)
    findBar_->window()->removeEventFilter(this);
  // Reparenting hides a widget in Qt; resizeTabStrip below shows the bar again if it is open.
  if (findBar != nullptr && findBar->window() != nullptr && findBar->window()->parentWidget() != this) {
    findBar->window()->setParent(this);
    watchClicks(*findBar->window());
  }
  findBar_ = findBar;
  resizeTabStrip();
}

int CTabGroupView::dropIndexAt(QPoint screen) const {
  // -1 means there is no strip to drop on, as in an empty pane. isHidden looks at the strip's own
  // state and not at whether its parents are visible.
  if (strip_.isHidden()) return -1;
  return strip_.insertionIndexAt(strip_.mapFromGlobal(screen).x());
}

void CTabGroupView::refreshAppearance() {
  // Reads names, badges and the active index anew from the host but keeps the keys; a changed set
  // of tabs needs layoutTabs.
  strip_.setTabs(describeTabs(), activeTabIndex());
  for (const auto& view : views_)
    if (view->window() != nullptr) view->applyTheme();
  resizeTabStrip();
  strip_.relayout();
  update();
}

void CTabGroupView::setActivePane(bool active) {
  activePane_ = active;
  strip_.setActivePane(active);
}

void CTabGroupView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ui::fillSolidRect(painter, rect(), ui::currentTheme().tabStrip);
}

void CTabGroupView::resizeEvent(QResizeEvent*) {
  resizeTabStrip();
}

void CTabGroupView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) host_.activatePane(paneId_);
}

bool CTabGroupView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    // Filters run before the widget's own handling, so the pane is already active when the view
    // deals with the click.
    if (activatingButton(static_cast<QMouseEvent*>(event)->button())) host_.activatePane(paneId_);
  } else if (event->type() == QEvent::ChildAdded) {
    // A view may add widgets later (an editor, a scroll bar): their clicks activate the pane too.
    if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) watchClicks(*child);
  }
  // The base returns false, so the click still reaches the widget it was meant for.
  return QWidget::eventFilter(watched, event);
}

}  // namespace qv::app
