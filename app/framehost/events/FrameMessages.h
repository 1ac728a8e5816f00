#pragma once
// The numbered messages by which background work and other windows report to the main frame. Each is
// a posted event of type QEvent::User + n, so that the numbers stay those the rest of the program
// speaks of; postEvent is safe from any thread.

#include <QEvent>

#include <cstdint>

class QObject;

namespace qv::app {

enum class FrameMessage : int {
  MonitorResults = 1,
  DocumentChanged = 2,
  TabState = 3,
  JobsChanged = 4,
  IpcRequests = 5,
  TrayIcon = 6,
  AlertHistoryLoaded = 7,  // the alert history loaded or changed
  StartupContinue = 10,
  AppLogLines = 11,
  LocalConfigChecked = 13,
  EventLogChanged = 14,
  EventFindStep = 15,
  Metrics = 16,
  LinkedDoorbell = 17,
  PollToolCalls = 18,
  TabDrag = 19,
  TabTransfer = 20,
  PathProbeResults = 21,
  CleanNowDone = 22,
  McpHttpActivity = 23,
  SeriesResults = 24,
  ArchiveMemberRead = 25,
  RotationSwitch = 26,
  ServicesReady = 27,  // the incident, evidence or file fingerprint services started
};

inline constexpr int kFrameMessageLast = 27;

inline QEvent::Type frameEventType(FrameMessage message) {
  return static_cast<QEvent::Type>(QEvent::User + static_cast<int>(message));
}

// One posted message; `value` is the message's one argument (a document, view or watch id).
class FrameMessageEvent : public QEvent {
 public:
  FrameMessageEvent(FrameMessage message, std::uint64_t value)
      : QEvent(frameEventType(message)), message_(message), value_(value) {}
  FrameMessage message() const { return message_; }
  std::uint64_t value() const { return value_; }

 private:
  FrameMessage message_;
  std::uint64_t value_;
};

// The message of an event type, or 0 when the type is none of the frame's.
int frameMessageNumber(QEvent::Type type);

void postFrameMessage(QObject* frame, FrameMessage message, std::uint64_t value = 0);

}  // namespace qv::app
