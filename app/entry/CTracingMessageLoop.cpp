/*
 * Passes every event on to QApplication exactly once and, while tracing is on, measures the thread
 * cycles the dispatch took. The depth counter keeps events sent from inside a traced handler from
 * being recorded separately.
 */
#include "app/entry/CTracingMessageLoop.h"

#include "app/entry/WindowClassRank.h"
#include "cli/trace/LiveTraceFile.h"
#include "core/diagnostics/DiagnosticsFile.h"
#include "core/diagnostics/LiveTrace.h"
#include "core/diagnostics/PerfClock.h"

namespace qv::app {

CTracingMessageLoop::CTracingMessageLoop(int& argc, char** argv, LiveTraceBuffer& trace)
    : QApplication(argc, argv), trace_(trace) {}

int CTracingMessageLoop::run() {
  return exec();
}

bool CTracingMessageLoop::notify(QObject* receiver, QEvent* event) {
  // This branch returns before the tracing below, so the marked paint leaves no trace event of its
  // own.
  if (!firstRowsPainted_ && event->type() == QEvent::Paint && receiver->parent() != nullptr &&
      receiver->parent()->inherits("qv::app::CTailView")) {
    const bool handled = QApplication::notify(receiver, event);
    firstRowsPainted_ = true;
    perfMark(u"first log rows painted");
    return handled;
  }
  if (!trace_.enabled() || depth_ > 0) return QApplication::notify(receiver, event);
  const std::int64_t cycles = currentThreadCycles();
  const std::int64_t now = perfCounterNow();
  // The heartbeat spacing: half a second of the performance counter.
  if (lastHeartbeat_ == 0 || now - lastHeartbeat_ > perfCounterFrequency() / 2) {
    trace_.record(kTraceMessageLoop, kHeartbeatValue, static_cast<std::uint64_t>(cycles));
    lastHeartbeat_ = now;
  }
  // Built before the dispatch because the handler may delete the receiver. The rank sits above the
  // 16-bit event type: a paint (type 12) for a widget of rank 2 gives 0x2000C.
  const std::uint64_t value =
      (std::uint64_t{windowKindCode(receiver)} << 16) | (static_cast<std::uint64_t>(event->type()) & 0xFFFF);
  ++depth_;
  const bool handled = QApplication::notify(receiver, event);
  --depth_;
  trace_.record(kTraceMessageLoop, value, static_cast<std::uint64_t>(currentThreadCycles() - cycles));
  return handled;
}

}  // namespace qv::app
