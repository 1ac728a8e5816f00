#include "app/settings/CSettingsPageView.h"

#include <QApplication>
#include <QScrollBar>

namespace qv::app {
namespace {

constexpr int kLinePixels = 24;
constexpr int kFocusMargin = 8;

}  // namespace

CSettingsPageView::CSettingsPageView(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("Varnek.SettingsPage"));
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  verticalScrollBar()->setSingleStep(scaled(kLinePixels));
  // However a row's control gets the focus (Tab from outside the view, a click, a mnemonic), it is
  // scrolled into view.
  focusWatch_ =
      connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { showFocused(now); });
}

CSettingsPageView::~CSettingsPageView() {
  // The focus moves while the widgets below are destroyed: no longer this view's concern.
  disconnect(focusWatch_);
}

void CSettingsPageView::showFocused(QWidget* focused) {
  if (focused != nullptr && widget() != nullptr && widget()->isAncestorOf(focused))
    ensureWidgetVisible(focused, 0, scaled(kFocusMargin));
}

int CSettingsPageView::scaled(int pixels) const {
  return pixels * logicalDpiY() / 96;
}

bool CSettingsPageView::focusNextPrevChild(bool next) {
  // The scroll area's own step keeps a margin of 50 pixels; the rows want just enough to show the control.
  if (!QWidget::focusNextPrevChild(next)) return false;
  showFocused(focusWidget());
  return true;
}

}  // namespace qv::app
