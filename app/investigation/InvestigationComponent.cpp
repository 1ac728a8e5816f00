// The window's investigation trace: the service that records what AI clients do, made with the window and
// its journals ended when the window closes.

#include "app/investigation/InvestigationComponent.h"
#include "app/framehost/components/FrameServices.h"

#include "ai/reports/InvestigationReportContext.h"
#include "ai/trace/InvestigationTraceService.h"
#include "ai/trace/TracedCallRecorder.h"
#include "app/filehash/IFileHashes.h"
#include "app/forensic/IReportedEvidence.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/mcpcalls/ICallTraceHooks.h"
#include "core/files/PersistenceBroker.h"
#include "core/tasks/TaskExecutor.h"
#include "core/time/TimeValue.h"

namespace qv::app {

// Only keeps what it is given; the service, its broker and the hooks are made later, in
// startInvestigationTrace. The start request and the host are held by reference and have to
// outlive the component.
InvestigationComponent::InvestigationComponent(const FrameServices& services, WindowRole role,
                                               IInvestigationHost& host, IAiAccessPolicy& access)
    : start_(services.start),
      role_(role),
      host_(host),
      access_(access),
      settings_(services.settings),
      status_(services.status),
      executors_(services.executors) {}

InvestigationComponent::~InvestigationComponent() = default;

// A second call returns at once, so the journals and hooks are set up a single time. The peers
// have to be taken first, because the hooks are installed in the tool calls' peer.
void InvestigationComponent::startInvestigationTrace() {
  // Linked windows answer no AI client; two services over one folder would end each other's journals.
  if (investigationTrace_ || role_ == WindowRole::Linked) return;
  // Read only here: switching memory only on or off takes effect at the next start.
  const bool persist = !static_cast<const ISettingsSource&>(settings_).settings().mcp.traceMemoryOnly &&
                       !start_.global.safeMode;
  // The broker is made in every case; the flag alone tells it whether to keep files. Either memory
  // only or safe mode is enough to turn that off.
  investigationBroker_ =
      std::make_shared<PersistenceBroker>(start_.paths.dataFolder + u"/AiInvestigations", persist);
  investigationTrace_ = std::make_shared<InvestigationTraceService>(
      InvestigationTraceService::Config{}, investigationBroker_, executors_.backgroundExecutor(),
      [] { return preciseNow(); });
  // The switch is set before the hooks go in, so the first call that asks already gets the user's
  // setting. The recorder also comes before them, since recordInvestigationCall does nothing
  // without it.
  followTraceRecordSetting();
  tracedCalls_ = std::make_shared<TracedCallRecorder>();
  installInvestigationHooks();
}

// Reads the settings in force; the settingsApplied handler takes the new value from the change it
// is given instead.
void InvestigationComponent::followTraceRecordSetting() {
  if (investigationTrace_)
    investigationTrace_->setEnabled(
        static_cast<const ISettingsSource&>(settings_).settings().mcp.traceRecord);
}

// Does nothing in a window that made no service. The service object stays, so dialogs, exports and
// environments that share it keep a valid pointer.
void InvestigationComponent::endInvestigationTraces() {
  if (investigationTrace_) investigationTrace_->endAll();
}

// Only a real change of the record setting reaches the service; applying any other setting leaves
// it alone. The handler looks for the service each time, so it may be subscribed before the trace
// starts.
void InvestigationComponent::subscribe(FrameEvents& events) {
  events.settingsApplied.subscribe([this](const SettingsChange& change) {
    if (investigationTrace_ && change.before.mcp.traceRecord != change.after.mcp.traceRecord)
      investigationTrace_->setEnabled(change.after.mcp.traceRecord);
  });
}

// Has to happen before the first frame, which starts the trace and installs the hooks through the
// calls taken here.
void InvestigationComponent::takePanePeers(const PeerDirectory& peers) {
  peers_.take({.evidence = peers.take<IReportedEvidence>(),
               .fileHashes = peers.take<IFileHashes>(),
               .calls = peers.take<ICallTraceHooks>()});
}

// All three interfaces are this one object, so each peer sees the same trace service.
void InvestigationComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<ICallInvestigations>(*this);
  peers.offer<IReportedInvestigations>(*this);
  peers.offer<IInvestigationTraces>(*this);
}

}  // namespace qv::app
