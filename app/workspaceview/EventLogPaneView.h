#pragma once
// The event-log view of one pane as the pane sees it: a CEventLogView whose key is the id of the view
// state it shows.

#include <cstdint>
#include <functional>

#include "ui/tabgroup/IPaneDocumentView.h"

namespace qv::app {

class CEventLogView;
class IViewHost;

class EventLogPaneView : public IPaneDocumentView {
 public:
  // `command` receives what the view sends the top-level window (Enter, a double click).
  EventLogPaneView(IViewHost& host, std::function<void(std::uint16_t)> command)
      : host_(host), command_(std::move(command)) {}

  QWidget* createWindow(QWidget* parent) override;
  QWidget* window() const override;
  void setDocumentKey(std::uint32_t key) override;
  void setEmptyText(std::u16string_view) override {}
  void applyTheme() override;

  // Null until the window was created.
  CEventLogView* eventView() const { return view_; }

 private:
  IViewHost& host_;
  std::function<void(std::uint16_t)> command_;
  CEventLogView* view_ = nullptr;  // owned by the pane
  std::uint32_t viewId_ = 0;
};

}  // namespace qv::app
