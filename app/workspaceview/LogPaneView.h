#pragma once
// The log view of one pane as the pane sees it: a CTailView whose key is the id of the view state it
// shows.

#include <memory>

#include "ui/tabgroup/IPaneDocumentView.h"

namespace qv::app {

class CTailView;
class IViewHost;

class LogPaneView : public IPaneDocumentView {
 public:
  explicit LogPaneView(IViewHost& host) : host_(host) {}

  QWidget* createWindow(QWidget* parent) override;
  QWidget* window() const override;
  void setDocumentKey(std::uint32_t key) override;
  void setEmptyText(std::u16string_view text) override;
  void applyTheme() override;

  // Null until the window was created.
  CTailView* tailView() const { return view_; }
  std::uint32_t viewId() const { return viewId_; }

 private:
  IViewHost& host_;
  CTailView* view_ = nullptr;  // owned by the pane
  std::uint32_t viewId_ = 0;
};

}  // namespace qv::app
