#pragma once
// The AI investigation activity of the window: the trace service that records what AI clients do, its
// journals, Tools > AI Investigation Activity... and Tools > Export AI Investigation Report...

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/forensic/IReportedInvestigations.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/investigation/IInvestigationHost.h"
#include "app/investigation/IInvestigationTraces.h"
#include "app/mcpcalls/ICallInvestigations.h"
#include "app/mcpcalls/McpTraceCall.h"
#include "ipc/dispatch/IIpcRequestHost.h"

namespace qv {
class InvestigationTraceService;
class PersistenceBroker;
class TracedCallRecorder;
struct InvestigationInfo;
struct InvestigationReportContext;
struct InvestigationReportOptions;
}  // namespace qv
namespace qv::mcp {
struct InvestigationEnvironment;
}  // namespace qv::mcp

namespace qv::app {

struct FrameServices;

class CommandTable;
class IAiAccessPolicy;
class ICallTraceHooks;
class IFileHashes;
class IReportedEvidence;
class ISettingsSource;
class IStatusSink;
class ITaskExecutors;
struct WindowStartRequest;

class InvestigationComponent : public IFrameComponent,
                               public ICallInvestigations,
                               public IInvestigationTraces,
                               public IReportedInvestigations {
 public:
  InvestigationComponent(const FrameServices& services, WindowRole role, IInvestigationHost& host,
                         IAiAccessPolicy& access);
  InvestigationComponent(const InvestigationComponent&) = delete;
  InvestigationComponent& operator=(const InvestigationComponent&) = delete;
  ~InvestigationComponent();

  // The evidence and the file hashes a report's references name, made with the window's panes, and the
  // tool calls the trace hooks itself around: made after it, and released before it. It takes them once
  // they are offered (takePanePeers), before the first frame starts the trace, and lets go of them
  // (releasePeers) before the window releases any component.
  struct Peers {
    const IReportedEvidence& evidence;
    const IFileHashes& fileHashes;
    ICallTraceHooks& calls;
  };
  void offerPeers(PeerDirectory& peers) override;
  void takePanePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // The window's role once it is decided, or changed (a linked window that became the main one).
  void setWindowRole(WindowRole role) override { role_ = role; }
  // AI Investigation Activity... and Export AI Investigation Report..., the main window's once the trace
  // service is made.
  void registerCommands(CommandTable& table) override;
  // What it does when the window's tab, layout, dpi, activation or settings change.
  void subscribe(FrameEvents& events) override;

  // Creates the trace service once, with its journals in AiInvestigations of the data folder unless
  // memory only is set or the window runs in safe mode; recording follows mcp.trace.record.
  void startInvestigationTrace();
  void firstFrame() override { startInvestigationTrace(); }
  void followTraceRecordSetting();
  // At close: every open investigation ends and the journals are closed.
  void endInvestigationTraces() override;
  void windowClosing() override { endInvestigationTraces(); }
  const std::shared_ptr<InvestigationTraceService>& investigationTrace() const override {
    return investigationTrace_;
  }
  // Records each traced call once; null without a trace service.
  const std::shared_ptr<TracedCallRecorder>& tracedCalls() const { return tracedCalls_; }

  bool isInvestigationCommand(std::uint32_t id) const;
  bool dispatchInvestigationCommand(std::uint32_t id);
  void showInvestigationActivity();
  void exportInvestigationReport(QWidget* owner, const InvestigationInfo& info,
                                 const InvestigationReportOptions& options);
  void exportInvestigationReportCommand();
  InvestigationReportContext investigationReportContext();

  // (InvestigationCalls.cpp) The trace's side of a tool call: the hooks the calls ask whether it records
  // and hand each answered call, the investigation a call belongs to (its client's open one, started when
  // it has none; empty while not recording), the environment's investigation members before it runs, and
  // its record once answered.
  void installInvestigationHooks();
  std::u16string investigationOfCall(const TraceOrigin& origin) override;
  void prepareTraceEnvironment(mcp::InvestigationEnvironment& environment, McpTraceCall& call) override;
  void recordInvestigationCall(const McpTraceCall& trace, const mcp::ToolOutcome& outcome,
                               const std::vector<std::uint64_t>& startedJobs);

 private:
  const WindowStartRequest& start_;
  WindowRole role_;
  IInvestigationHost& host_;
  LaterPeers<Peers> peers_;
  IAiAccessPolicy& access_;
  ISettingsSource& settings_;
  IStatusSink& status_;
  ITaskExecutors& executors_;

  std::shared_ptr<PersistenceBroker> investigationBroker_;
  std::shared_ptr<InvestigationTraceService> investigationTrace_;
  std::shared_ptr<TracedCallRecorder> tracedCalls_;
  // What a call's environment keeps of the component does nothing once it is gone.
  std::shared_ptr<bool> lifetime_ = std::make_shared<bool>(true);
};

}  // namespace qv::app
