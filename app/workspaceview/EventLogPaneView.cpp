#include "app/workspaceview/EventLogPaneView.h"

#include "app/views/eventlog/CEventLogView.h"

namespace qv::app {

QWidget* EventLogPaneView::createWindow(QWidget* parent) {
  if (view_ == nullptr && host_.renderContext() != nullptr) {
    view_ = new CEventLogView(host_, *host_.renderContext(), parent);
    view_->setCommandSink(command_);
    view_->setViewId(viewId_);
  }
  return view_;
}

QWidget* EventLogPaneView::window() const {
  return view_;
}

void EventLogPaneView::setDocumentKey(std::uint32_t key) {
  viewId_ = key;
  if (view_ != nullptr && view_->viewId() != key) view_->setViewId(key);
}

void EventLogPaneView::applyTheme() {
  if (view_ != nullptr) view_->viewport()->update();
}

}  // namespace qv::app
