#pragma once
// The tool calls of AI clients in the main window, whichever transport carried them: the one place where
// every call is checked, run, answered, logged and handed to the investigation trace; the calls still
// working in the background, polled until answered; the node and window the answers name; the AI data
// protection every answer passes; and the environment the tools see the window through.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/aiaccess/IAiCallProtection.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/peers/INodeIdentity.h"
#include "app/framehost/timers/FeatureTimer.h"
#include "app/mcpcalls/ICallTraceHooks.h"
#include "app/mcpcalls/McpTraceCall.h"
#include "app/mcphttp/IMcpHttpCalls.h"
#include "core/base/BuildIdentity.h"
#include "ipc/dispatch/IIpcRequestHost.h"
#include "ipc/dispatch/IToolCallRequests.h"

namespace qv {
class IpcAnswer;
struct IpcCommand;
struct LinkedPeer;
}  // namespace qv
namespace qv::mcp {
struct InvestigationEnvironment;
struct SourceRecord;
struct ToolSpec;
}  // namespace qv::mcp

namespace qv::app {

struct FrameServices;

class IAiAccessPolicy;
class IAiEvidence;
class IAiMetricMonitoring;
class IAlertRecords;
class IAlertRuntime;
class ICallInvestigations;
class IDocumentFormats;
class IFileHashes;
class IIncidentStores;
class IJobHistory;
class ISavedSearches;
class ILinkedPeers;
class ISeriesRecords;
class IMetricSets;
class IMcpCallsHost;
class ISettingsSource;
class ISourceWatches;
class IStatusSink;
class ITaskExecutors;
struct McpCallState;

inline constexpr int kPendingToolPollMs = 100;

class McpCallsComponent : public IFrameComponent,
                          public INodeIdentity,
                          public IToolCallRequests,
                          public IMcpHttpCalls,
                          public IAiCallProtection,
                          public ICallTraceHooks {
 public:
  // What the calls take of the window's start: the data folder of the node id, safe mode, and the
  // build the facts tools name.
  struct Start {
    std::u16string dataFolder;
    bool safeMode = false;
    BuildIdentity build;
  };
  // The window and the peers whose services the tools' environment offers.
  struct Hosts {
    IMcpCallsHost& window;
    IAiAccessPolicy& access;
    IAlertRecords& alerts;
    IMetricSets& metricSets;
    IAlertRuntime& alertRuntime;
    ISeriesRecords& series;
    IAiMetricMonitoring& monitoring;
  };
  McpCallsComponent(const FrameServices& services, Start start, WindowRole role, Hosts hosts);
  McpCallsComponent(const McpCallsComponent&) = delete;
  McpCallsComponent& operator=(const McpCallsComponent&) = delete;
  ~McpCallsComponent();

  // The peers the window makes after it or releases before it: the linked windows the answers describe,
  // the formats of the documents an AI client gives another format, the saved searches the tools read
  // and change, the job history the job list reports on, the investigations a call is traced in, and the
  // watches of the documents the tools probe.
  struct Peers {
    ILinkedPeers& linkedWindows;
    IDocumentFormats& formats;
    ISavedSearches& searches;
    IJobHistory& jobs;
    ICallInvestigations& investigations;
    IIncidentStores& incidents;
    const ISourceWatches& watches;
  };
  void takePeers(const PeerDirectory& peers) override;
  // The evidence and the file hashes, made with the window's panes.
  struct PanePeers {
    IAiEvidence& evidence;
    IFileHashes& fileHashes;
  };
  void takePanePeers(const PeerDirectory& peers) override;
  void offerPeers(PeerDirectory& peers) override;
  void releasePeers() override {
    peers_.release();
    panePeers_.release();
  }

  // The window's role once it is decided, or changed (a linked window that became the main one).
  void setWindowRole(WindowRole role) override { role_ = role; }

  // (McpCalls.cpp) One tool call: refused, answered at once, or kept pending with its answer to come.
  void answerIpcQuery(const IpcCommand& command) override;
  // Every answer leaves here: sent with the window's source, recorded in the trace, and logged.
  void logMcpRequest(const std::shared_ptr<IpcAnswer>& answer, const mcp::ToolOutcome& outcome,
                     const std::u16string& tool, std::chrono::steady_clock::time_point started,
                     const std::vector<std::uint64_t>& startedJobs, const McpTraceCall* trace);
  void noteOutsideAccessRequest();
  TraceOrigin traceOriginOf(const IpcCommand& command) const;
  McpTraceCall makeTraceCall(const IpcCommand& command, const mcp::ToolSpec& tool,
                             const std::shared_ptr<AiDataProtection>& protection);
  void recordMcpTrace(const McpTraceCall& trace, const mcp::ToolOutcome& outcome,
                      const std::vector<std::uint64_t>& startedJobs);
  // The investigation trace says whether it records and takes each answered call; installed when the
  // trace service is made.
  void setTraceHooks(McpTraceHooks hooks) override;

  // (McpPending.cpp) Every 100 ms while any call waits, and on the wake-ups: the pending calls whose outcome
  // is there are answered.
  void pollPendingTools();
  // The wake-ups: a job changed, or a call's outcome asked for a poll (FrameEvents::messages).
  void subscribe(FrameEvents& events) override;
  void shutdown() override { pendingTimer_.stop(); }
  // At close every pending call is cancelled and answered; over HTTP when its listener stops.
  void answerPendingOnClose();
  void exitBegins() override { answerPendingOnClose(); }
  void answerHttpCalls(std::u16string_view message) override;
  std::size_t pendingToolCount() const;

  // (McpEnvironment.cpp) What the tools see of the window.
  mcp::InvestigationEnvironment mcpEnvironment() override;
  // The window's compiled rule set, loaded once; null while the user's rules cannot be used.
  std::shared_ptr<AiDataProtection> aiDataProtection() override;
  // Why the rules cannot be used; empty while they can.
  const std::u16string& aiDataProtectionProblem() override;
  // The user saved the rules: the next call loads them again.
  void reloadAiDataProtection() override;
  void ensureNodeId();
  // The data folder's node id, read (or made) on first use.
  const std::u16string& nodeId() override;
  mcp::SourceRecord windowSource() override;

 private:
  McpCallState& mcpCalls();
  void addFormatRoads(mcp::InvestigationEnvironment& environment);
  void addMonitoringRoads(mcp::InvestigationEnvironment& environment);
  void addServiceRoads(mcp::InvestigationEnvironment& environment);
  void addOpeningRoads(mcp::InvestigationEnvironment& environment);
  void addWindowEntry(mcp::InvestigationEnvironment& environment);
  mcp::SourceRecord linkedWindowSource(const LinkedPeer& peer);
  // A window of this process group as the answers name it; the account is looked up once when its names
  // are exposed.
  mcp::SourceRecord sourceRecordOf(std::u16string_view instanceId, std::u16string_view role,
                                   std::uint32_t windowNumber);
  // An AI client changed the saved searches: Advanced Search lists them again, and the text goes to the
  // application log and the status strip.
  void noteSavedSearchChange(std::u16string_view message);

  const Start start_;
  WindowRole role_;
  IMcpCallsHost& host_;
  LaterPeers<Peers> peers_;
  LaterPeers<PanePeers> panePeers_;
  IAiAccessPolicy& access_;
  IAlertRecords& alerts_;
  IMetricSets& metricSets_;
  IAlertRuntime& alertRuntime_;
  ISeriesRecords& series_;
  IAiMetricMonitoring& monitoring_;
  ISettingsSource& settings_;
  IStatusSink& status_;
  ITaskExecutors& executors_;
  std::shared_ptr<McpCallState> mcpCalls_;
  // The environment's callbacks may be kept by a pending tool; they do nothing once the component is gone.
  std::shared_ptr<bool> lifetime_ = std::make_shared<bool>(true);
  FeatureTimer pendingTimer_{FeatureTimer::Kind::Repeating, [this] { pollPendingTools(); }};
};

}  // namespace qv::app
