#include "app/workspaceview/LogPaneView.h"

#include "app/views/logview/CTailView.h"
#include "app/views/render/RenderContext.h"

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

}  // namespace qv::app
