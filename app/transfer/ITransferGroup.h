#pragma once
// The linked group as the tabs that move between windows see it: this window's number, the windows the
// group lists, a window started for a moving tab, and the group's refresh once a tab moved.

#include <QPoint>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/transfer/TransferWindow.h"

namespace qv {
struct LinkedPeer;
struct LinkedWindowInfo;
}  // namespace qv

namespace qv::app {

class ITransferGroup {
 public:
  virtual ~ITransferGroup() = default;

  // 1 in a main or standalone window.
  virtual std::uint32_t windowNumber() const = 0;
  // The group as the main window last sent it (a linked window), and the main window's linked windows.
  virtual const std::vector<LinkedWindowInfo>& linkedGroupList() const = 0;
  virtual const std::vector<LinkedPeer>& linkedPeers() const = 0;
  // A linked window that lost its main window and has not found another.
  virtual bool noMainWindow() const = 0;
  virtual void scheduleLinkedRefresh() = 0;
  // A linked window started (at the point, when given) for a tab that moves there; none when it
  // could not be (the status says why).
  virtual std::optional<TransferWindow> startWindowForMove(std::optional<QPoint> placement) = 0;
  virtual void openCopyInNewWindow(std::uint32_t viewId) = 0;
};

}  // namespace qv::app
