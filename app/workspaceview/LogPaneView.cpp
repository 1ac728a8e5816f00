#include "app/workspaceview/LogPaneView.h"

#include <QLabel>

#include "app/views/logview/CTailView.h"
#include "app/views/render/RenderContext.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {

QWidget* LogPaneView::createWindow(QWidget* parent) {
  if (view_ == nullptr && host_.renderContext() != nullptr) {
    view_ = new CTailView(host_, *host_.renderContext(), parent);
    view_->setViewId(viewId_);
  }
  return view_;
}

QWidget* LogPaneView::window() const {
  return view_;
}

void LogPaneView::setDocumentKey(std::uint32_t key) {
  viewId_ = key;
  if (view_ != nullptr && view_->viewId() != key) view_->setViewId(key);
}

void LogPaneView::setEmptyText(std::u16string_view text) {
  if (view_ != nullptr) view_->setIdleText(std::u16string(text));
}

void LogPaneView::applyTheme() {
  if (view_ != nullptr) view_->invalidateLogView();
}

QWidget* UnavailablePaneView::createWindow(QWidget* parent) {
  if (window_ == nullptr) {
    auto* label = new QLabel(ui::toQString(text_), parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    window_ = label;
  }
  return window_;
}

void UnavailablePaneView::applyTheme() {
  if (window_ != nullptr) ui::currentTheme().registerThemedWindow(window_);
}

}  // namespace qv::app
