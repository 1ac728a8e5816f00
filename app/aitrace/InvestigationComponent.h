#pragma once
// The AI investigation activity of the window: the trace service that records what AI clients do, its
// journals, Tools > AI Investigation Activity... and Tools > Export AI Investigation Report...

#include <cstdint>
#include <memory>

#include "app/aitrace/IInvestigationHost.h"
#include "ipc/dispatch/IIpcRequestHost.h"

namespace qv {
class InvestigationTraceService;
class PersistenceBroker;
class TracedCallRecorder;
struct InvestigationInfo;
struct InvestigationReportContext;
struct InvestigationReportOptions;
}  // namespace qv

namespace qv::app {

class CommandTable;
class ISettingsSource;
class IStatusSink;
class ITaskExecutors;
struct WindowStartRequest;

class InvestigationComponent {
 public:
  struct Hosts {
    IInvestigationHost& window;
    ISettingsSource& settings;
    IStatusSink& status;
    ITaskExecutors& executors;
  };

  InvestigationComponent(const WindowStartRequest& start, WindowRole role, Hosts hosts);
  InvestigationComponent(const InvestigationComponent&) = delete;
  InvestigationComponent& operator=(const InvestigationComponent&) = delete;
  ~InvestigationComponent();

  // The window's role once it is decided, or changed (a linked window that became the main one).
  void setWindowRole(WindowRole role) { role_ = role; }
  // AI Investigation Activity... and Export AI Investigation Report..., the main window's once the trace
  // service is made.
  void registerCommands(CommandTable& table);

  // Creates the trace service once, with its journals in AiInvestigations of the data folder unless
  // memory only is set or the window runs in safe mode; recording follows mcp.trace.record.
  void startInvestigationTrace();
  void followTraceRecordSetting();
  // At close: every open investigation ends and the journals are closed.
  void endInvestigationTraces();
  const std::shared_ptr<InvestigationTraceService>& investigationTrace() const { return investigationTrace_; }
  // Records each traced call once; null without a trace service.
  const std::shared_ptr<TracedCallRecorder>& tracedCalls() const { return tracedCalls_; }

  bool isInvestigationCommand(std::uint32_t id) const;
  bool dispatchInvestigationCommand(std::uint32_t id);
  void showInvestigationActivity();
  void exportInvestigationReport(QWidget* owner, const InvestigationInfo& info,
                                 const InvestigationReportOptions& options);
  void exportInvestigationReportCommand();
  InvestigationReportContext investigationReportContext();

 private:
  const WindowStartRequest& start_;
  WindowRole role_;
  IInvestigationHost& host_;
  ISettingsSource& settings_;
  IStatusSink& status_;
  ITaskExecutors& executors_;

  std::shared_ptr<PersistenceBroker> investigationBroker_;
  std::shared_ptr<InvestigationTraceService> investigationTrace_;
  std::shared_ptr<TracedCallRecorder> tracedCalls_;
};

}  // namespace qv::app
