// The window's investigation trace: the service that records what AI clients do, made with the frame and
// its journals ended when the window closes.

#include "ai/trace/InvestigationTraceService.h"
#include "app/frame/CMainFrame.h"
#include "core/files/PersistenceBroker.h"
#include "core/tasks/TaskExecutor.h"
#include "core/time/TimeValue.h"

namespace qv::app {

void CMainFrame::startInvestigationTrace() {
  // Linked windows answer no AI client; two services over one folder would end each other's journals.
  if (investigationTrace_ || role_ == WindowRole::Linked) return;
  // Read only here: switching memory only on or off takes effect at the next start.
  const bool persist = !settings_.mcp.traceMemoryOnly && !start_->global.safeMode;
  investigationBroker_ =
      std::make_shared<PersistenceBroker>(start_->paths.dataFolder + u"/AiInvestigations", persist);
  investigationTrace_ =
      std::make_shared<InvestigationTraceService>(InvestigationTraceService::Config{}, investigationBroker_,
                                                  backgroundExecutor_.get(), [] { return preciseNow(); });
  followTraceRecordSetting();
  installInvestigationHooks();
}

void CMainFrame::followTraceRecordSetting() {
  if (investigationTrace_) investigationTrace_->setEnabled(settings_.mcp.traceRecord);
}

void CMainFrame::endInvestigationTraces() {
  if (investigationTrace_) investigationTrace_->endAll();
}

}  // namespace qv::app
