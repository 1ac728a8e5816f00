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

// The metrics view of a pane while metrics documents are not built: a quiet panel that says so. No tab
// of that kind exists, so the pane never shows it in practice.
class UnavailablePaneView : public IPaneDocumentView {
 public:
  explicit UnavailablePaneView(std::u16string text) : text_(std::move(text)) {}

  QWidget* createWindow(QWidget* parent) override;
  QWidget* window() const override { return window_; }
  void setDocumentKey(std::uint32_t) override {}
  void setEmptyText(std::u16string_view) override {}
  void applyTheme() override;

 private:
  std::u16string text_;
  QWidget* window_ = nullptr;
};

}  // namespace qv::app
