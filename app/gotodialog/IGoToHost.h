#pragma once
// The window as Go To and the record steps see it: its tabs, the text tabs' carets, the record at
// the caret and the active caret moved.

#include <cstdint>
#include <memory>

class QWidget;

namespace qv {
struct CurrentRecord;
struct TabView;
struct ViewState;
}  // namespace qv

namespace qv::app {

class IGoToHost {
 public:
  virtual ~IGoToHost() = default;

  // The open tab of the id; null for a tab closed meanwhile.
  virtual const ViewState* findView(std::uint32_t viewId) const = 0;
  // The window the dialogs open over.
  virtual QWidget* dialogOwner() = 0;
  // The text tab's caret and page, made on first use.
  virtual TabView& tailStateOf(std::uint32_t viewId) = 0;
  // The record under the active view's caret; null without an active document.
  virtual std::shared_ptr<const CurrentRecord> currentRecord() = 0;
  // Moves the caret of the active tab's tail view, when it shows one.
  virtual void moveActiveCaretTo(std::uint64_t offset) = 0;
};

}  // namespace qv::app
