// The tool panel's header: where its buttons, header actions and tabs go for the panel's width, and
// how the tabs are painted.

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

#include "ui/base/QtText.h"
#include "ui/fonts/PaintHelpers.h"
#include "ui/theme/Theme.h"
#include "ui/toolpanel/CToolPanel.h"
#include "ui/toolpanel/ToolPanelButton.h"

namespace qv::app {
namespace {

constexpr int kPanelButtonWidth = 28;
constexpr int kPanelButtonHeight = 26;
constexpr int kPanelRightMargin = 4;
constexpr int kActionAreaGap = 8;
constexpr int kRoomKeptForTabs = 150;
constexpr int kTabsLeft = 8;
constexpr int kMoreToolsRoom = 28 + 4;
constexpr int kMoreToolsGap = 2;
constexpr int kTabCaptionPadding = 20;
constexpr int kTabBadgePadding = 14;
constexpr int kTabCaptionInset = 10;
constexpr int kBadgeGap = 6;
constexpr int kBadgePadding = 10;
constexpr int kBadgeHeight = 16;
constexpr int kUnderlineHeight = 2;
constexpr int kUnderlineInset = 8;

QFont toolPanelFont(const ui::ThemeFont& font, const QWidget& widget, bool bold) {
  if (font) return *font;
  QFont fallback = widget.font();
  fallback.setBold(bold);
  return fallback;
}

}  // namespace

std::u16string CToolPanel::tabCaption(const IToolView& view) {
  return ui::fromQString(ui::toQString(view.title()).toUpper());
}

int CToolPanel::tabWidth(const IToolView& view) const {
  const ui::Theme& theme = ui::currentTheme();
  const QFontMetrics metrics(toolPanelFont(theme.uiBoldFont, *this, true));
  int width = metrics.horizontalAdvance(ui::toQString(tabCaption(view))) + theme.scale(kTabCaptionPadding);
  if (const std::u16string badge = view.badge(); !badge.empty())
    width += metrics.horizontalAdvance(ui::toQString(badge)) + theme.scale(kTabBadgePadding);
  return width;
}

void CToolPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutHeader();
}

void CToolPanel::layoutHeader() {
  if (hide_ == nullptr) return;
  const ui::Theme& theme = ui::currentTheme();
  const int buttonW = theme.scale(kPanelButtonWidth);
  const int buttonH = theme.scale(kPanelButtonHeight);
  const int top = (theme.scale(kHeaderHeight) - buttonH) / 2;
  int x = width() - theme.scale(kPanelRightMargin);
  for (ToolPanelButton* b : {hide_, maximize_, collapse_}) {
    x -= buttonW;
    b->setGeometry(x, top, buttonW, buttonH);
  }
  x -= theme.scale(kActionAreaGap);
  placeTabs(placeActions(x));
  placeActiveWindow();
}

// Places the header actions and the More actions button right to left ending at `x`; returns where
// the tabs' room ends.
int CToolPanel::placeActions(int x) {
  const ui::Theme& theme = ui::currentTheme();
  const int buttonW = theme.scale(kPanelButtonWidth);
  const int buttonH = theme.scale(kPanelButtonHeight);
  const int top = (theme.scale(kHeaderHeight) - buttonH) / 2;
  const int tabsEndWithoutActions = x;

  visibleActions_.clear();
  overflowActions_.clear();
  std::vector<int> candidates;
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    if (actions_[i].menuOnly) {
      overflowActions_.push_back(static_cast<int>(i));
    } else {
      candidates.push_back(static_cast<int>(i));
    }
  }
  const int candidateCount = static_cast<int>(candidates.size());
  int slots = std::max(0, (x - theme.scale(kRoomKeptForTabs) - theme.scale(kActionAreaGap)) / buttonW);
  int shownCount = std::min(candidateCount, kActionButtonCount);
  if (shownCount < candidateCount || slots < shownCount + (overflowActions_.empty() ? 0 : 1)) {
    // One slot goes to the More actions button.
    slots = std::min(slots - 1, shownCount);
    shownCount = std::max(slots, 0);
  }
  visibleActions_.assign(candidates.begin(), candidates.begin() + shownCount);
  overflowActions_.insert(overflowActions_.end(), candidates.begin() + shownCount, candidates.end());
  std::sort(overflowActions_.begin(), overflowActions_.end());

  int leftmost = -1;
  if (!overflowActions_.empty()) {
    x -= buttonW;
    moreActions_->setGeometry(x, top, buttonW, buttonH);
    moreActions_->show();
    leftmost = x;
  } else {
    moreActions_->hide();
  }
  for (int i = 0; i < kActionButtonCount; ++i) {
    ToolPanelButton* b = actionButtons_[i];
    if (i >= shownCount) {
      b->hide();
      continue;
    }
    const HeaderAction& action = actions_[visibleActions_[i]];
    b->setGlyph(action.glyph);
    b->setTip(action.tooltip);
    b->setOn(action.checked);
    b->setEnabled(action.enabled);
    b->setGeometry(x - (shownCount - i) * buttonW, top, buttonW, buttonH);
    b->show();
  }
  if (shownCount > 0) leftmost = x - shownCount * buttonW;
  return leftmost >= 0 ? leftmost : tabsEndWithoutActions;
}

void CToolPanel::placeTabs(int tabsEnd) {
  const ui::Theme& theme = ui::currentTheme();
  const int left = theme.scale(kTabsLeft);
  int room = std::max(0, tabsEnd - left);
  std::vector<int> widths;
  int total = 0;
  for (const auto& view : views_) {
    widths.push_back(tabWidth(*view));
    total += widths.back();
  }
  std::vector<bool> shown(views_.size(), true);
  if (total > room) {
    room = std::max(0, room - theme.scale(kMoreToolsRoom));
    std::vector<int> taken;
    int used = 0;
    for (std::size_t i = 0; i < views_.size() && used + widths[i] <= room; ++i) {
      taken.push_back(static_cast<int>(i));
      used += widths[i];
    }
    if (active_ >= 0 && std::find(taken.begin(), taken.end(), active_) == taken.end()) {
      // The active tab always stays in sight: the last taken tabs make way for it.
      while (!taken.empty() && used + widths[active_] > room) {
        used -= widths[taken.back()];
        taken.pop_back();
      }
      taken.push_back(active_);
    }
    std::fill(shown.begin(), shown.end(), false);
    for (const int i : taken) shown[i] = true;
  }

  hiddenTabs_.clear();
  int x = left;
  const int height = theme.scale(kHeaderHeight);
  for (std::size_t i = 0; i < views_.size(); ++i) {
    tabRects_[i] = QRect();
    if (!shown[i]) {
      hiddenTabs_.push_back(static_cast<int>(i));
      continue;
    }
    tabRects_[i] = QRect(x, 0, widths[i], height);
    x += widths[i];
  }

  if (hiddenTabs_.empty()) {
    moreTools_->hide();
    return;
  }
  std::u16string tip = u"More tools: ";
  for (std::size_t i = 0; i < hiddenTabs_.size(); ++i) {
    if (i > 0) tip += u", ";
    tip += views_[hiddenTabs_[i]]->title();
  }
  moreTools_->setTip(tip);
  const int buttonH = theme.scale(kPanelButtonHeight);
  moreTools_->setGeometry(x + theme.scale(kMoreToolsGap), (height - buttonH) / 2,
                          theme.scale(kPanelButtonWidth), buttonH);
  moreTools_->show();
}

void CToolPanel::placeActiveWindow() {
  IToolView* view = currentView();
  QWidget* window = view != nullptr ? view->window() : nullptr;
  if (window == nullptr) return;
  const int header = ui::currentTheme().scale(kHeaderHeight);
  window->setGeometry(0, header, width(), std::max(0, height() - header));
}

void CToolPanel::paintEvent(QPaintEvent* event) {
  // Everything the panel paints lies in its header; a repaint below it (a view of the panel that does
  // not paint its own background) would lay out every tab caption for nothing.
  if (!event->region().intersects(QRect(0, 0, width(), ui::currentTheme().scale(kHeaderHeight)))) return;
  QPainter painter(this);
  OnPaint(painter);
}

void CToolPanel::OnPaint(QPainter& painter) {
  const ui::Theme& theme = ui::currentTheme();
  const int header = theme.scale(kHeaderHeight);
  ui::fillSolidRect(painter, QRect(0, 0, width(), header), theme.panel);
  ui::fillSolidRect(painter, QRect(0, 0, width(), theme.scale(1)), theme.border);
  const QFont bold = toolPanelFont(theme.uiBoldFont, *this, true);
  const QFont small = toolPanelFont(theme.uiSmallFont, *this, false);
  const QFontMetrics metrics(bold);
  for (std::size_t i = 0; i < views_.size(); ++i) {
    const QRect& tab = tabRects_[i];
    if (tab.isEmpty()) continue;
    const bool active = static_cast<int>(i) == active_;
    if (static_cast<int>(i) == hover_ && !active)
      ui::fillSolidRect(painter, QRect(tab.left(), 1, tab.width(), tab.height() - 1), theme.hover);
    const QString caption = ui::toQString(tabCaption(*views_[i]));
    const int inset = theme.scale(kTabCaptionInset);
    painter.setFont(bold);
    painter.setPen(active ? theme.text : theme.textMuted);
    painter.drawText(tab.adjusted(inset, 0, -inset, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     caption);
    if (const std::u16string badge = views_[i]->badge(); !badge.empty()) {
      const QString text = ui::toQString(badge);
      const int pillHeight = theme.scale(kBadgeHeight);
      const QRect pill(tab.left() + inset + metrics.horizontalAdvance(caption) + theme.scale(kBadgeGap),
                       (header - pillHeight) / 2,
                       metrics.horizontalAdvance(text) + theme.scale(kBadgePadding), pillHeight);
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setPen(theme.border);
      painter.setBrush(theme.border);
      painter.drawRoundedRect(pill, pillHeight / 2.0, pillHeight / 2.0);
      painter.restore();
      painter.setFont(small);
      painter.setPen(theme.text);
      painter.drawText(pill, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    if (active) {
      const int inset8 = theme.scale(kUnderlineInset);
      const int bar = theme.scale(kUnderlineHeight);
      ui::fillSolidRect(painter,
                        QRect(tab.left() + inset8, tab.bottom() + 1 - bar, tab.width() - 2 * inset8, bar),
                        theme.accent);
    }
  }
}

}  // namespace qv::app
