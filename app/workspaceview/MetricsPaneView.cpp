#include "app/workspaceview/MetricsPaneView.h"

#include "app/views/metrics/CMetricsView.h"

namespace qv::app {

QWidget* MetricsPaneView::createWindow(QWidget* parent) {
  if (view_ == nullptr) {
    view_ = new CMetricsView(host_, parent);
    view_->setViewId(viewId_);
  }
  return view_;
}

QWidget* MetricsPaneView::window() const {
  return view_;
}

void MetricsPaneView::setDocumentKey(std::uint32_t key) {
  viewId_ = key;
  if (view_ != nullptr) view_->setViewId(key);
}

void MetricsPaneView::applyTheme() {
  if (view_ != nullptr) view_->viewport()->update();
}

}  // namespace qv::app
