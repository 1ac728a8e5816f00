#pragma once
// The metrics view of one pane as the pane sees it: a CMetricsView whose key is the id of the view
// state it shows.

#include <cstdint>
#include <string_view>

#include "ui/tabgroup/IPaneDocumentView.h"

namespace qv::app {

class CMetricsView;
class IViewHost;

class MetricsPaneView : public IPaneDocumentView {
 public:
  explicit MetricsPaneView(IViewHost& host) : host_(host) {}

  QWidget* createWindow(QWidget* parent) override;
  QWidget* window() const override;
  void setDocumentKey(std::uint32_t key) override;
  // The chart says itself what it lacks ("No metric source.").
  void setEmptyText(std::u16string_view) override {}
  void applyTheme() override;

  // Null until the window was created.
  CMetricsView* metricsView() const { return view_; }

 private:
  IViewHost& host_;
  CMetricsView* view_ = nullptr;  // owned by the pane
  std::uint32_t viewId_ = 0;
};

}  // namespace qv::app
