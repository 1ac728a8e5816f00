/*
 * Lets the linked-window code read and change the frame's identity, role and settings. Becoming
 * the main window takes two calls: takeMainRole changes the role and tells the components, and
 * serveMainSocket stores the coordinator and starts its server. FrameIpcHost hands out that
 * coordinator only once the role is Main. Notices from the server return to the frame as posted
 * messages.
 */
#include "app/frame/hosts/windows/FrameLinkedWindowsHost.h"

#include "app/eventtab/EventIpcChecks.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "core/forensic/ForensicSession.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ui/base/QtText.h"

namespace qv::app {

bool FrameLinkedWindowsHost::destroyed() const {
  return frame_.state().destroyed_;
}

bool FrameLinkedWindowsHost::forensicActive() const {
  return forensicSession().active;
}

std::u16string FrameLinkedWindowsHost::windowTitle() const {
  return ui::fromQString(frame_.windowTitle());
}

std::uint64_t FrameLinkedWindowsHost::nativeWindowId() const {
  return static_cast<std::uint64_t>(frame_.winId());
}

QWidget& FrameLinkedWindowsHost::window() {
  return frame_;
}

std::function<void(std::uint64_t)> FrameLinkedWindowsHost::doorbellPoster() const {
  // Captures by value, so the callable does not depend on this host. The flag is read at each call
  // and must not be null; the value travels with the message.
  return [frame = &frame_, alive = frame_.state().alive_](std::uint64_t value) {
    if (alive->load()) postFrameMessage(frame, FrameMessage::LinkedDoorbell, value);
  };
}

std::function<void()> FrameLinkedWindowsHost::requestsPoster() const {
  return [frame = &frame_, alive = frame_.state().alive_] {
    if (alive->load()) postFrameMessage(frame, FrameMessage::IpcRequests);
  };
}

void FrameLinkedWindowsHost::takeLinkedInstance(const std::u16string& instanceId,
                                                const std::u16string& nodeId) {
  // The id is stored first because the next line reads it back; swapped, the job list would get
  // the old id.
  frame_.state().windowId_ = instanceId;
  frame_.state().jobList_.setSession(nodeId, frame_.state().windowId_);
}

void FrameLinkedWindowsHost::exitApplication(bool interactive) {
  frame_.exitApplication(interactive);
}

bool FrameLinkedWindowsHost::saveSettings(bool force) {
  return frame_.saveSettings(force);
}

std::size_t FrameLinkedWindowsHost::applySettings(Settings read) {
  return frame_.applySettings(std::move(read));
}

void FrameLinkedWindowsHost::takeMainRole() {
  // Must precede the loop, whose lambda copies role_ when it is made; otherwise the components
  // would be told the old role.
  frame_.state().role_ = WindowRole::Main;
  // Every component learns it as at the window's creation, in the order they were made.
  frame_.components().forEach(
      [role = frame_.state().role_](IFrameComponent& component) { component.setWindowRole(role); });
}

void FrameLinkedWindowsHost::serveMainSocket(InstanceCoordinator& coordinator) {
  // A plain pointer is kept, so the coordinator must outlive its use through start_.
  frame_.state().start_->coordinator = &coordinator;
  // Set before the server starts, so the checks are in place when the first request comes in.
  coordinator.setValueChecks(eventLogIpcValueChecks());
  coordinator.startServer(requestsPoster());
}

void FrameLinkedWindowsHost::updateTrayIcon() {
  frame_.updateTrayIcon();
}

void FrameLinkedWindowsHost::scheduleTrayRefresh(std::int64_t delayMs) {
  frame_.scheduleTrayRefresh(delayMs);
}

}  // namespace qv::app
