#pragma once
// The window thread's event loop. Only the window role makes it (it is the process's QApplication), so
// the headless roles run without a display. With live tracing on, every event taken from the queue
// records one trace event (kind 18: the receiver's window rank and the event type, with the thread's
// CPU time spent on it), and a heartbeat is recorded at most every half second. The first paint of a
// log view is marked in the perf log, the end of start-up as the user sees it.

#include <QApplication>

#include <cstdint>

namespace qv {
class LiveTraceBuffer;
}

namespace qv::app {

inline constexpr std::uint8_t kTraceMessageLoop = 18;
inline constexpr std::uint64_t kHeartbeatValue = 0xFFFF;

class CTracingMessageLoop : public QApplication {
  Q_OBJECT

 public:
  CTracingMessageLoop(int& argc, char** argv, LiveTraceBuffer& trace);

  // Runs the loop until the main frame quits it; the quit code is the result.
  int run();

  bool notify(QObject* receiver, QEvent* event) override;
  std::int64_t lastHeartbeat() const { return lastHeartbeat_; }

 private:
  LiveTraceBuffer& trace_;
  std::int64_t lastHeartbeat_ = 0;
  // Events sent from inside a handler are part of the outer event's cost, not events of their own.
  int depth_ = 0;
  // The start-up's end as the user sees it: the first rows of a log painted (a perf mark, once).
  bool firstRowsPainted_ = false;
};

}  // namespace qv::app
