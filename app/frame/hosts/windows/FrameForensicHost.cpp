#include "app/frame/hosts/windows/FrameForensicHost.h"

#include "app/evidence/EvidenceComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/investigation/InvestigationComponent.h"

namespace qv::app {

QWidget& FrameForensicHost::window() {
  return frame_;
}

Workspace* FrameForensicHost::workspace() const {
  return frame_.workspace();
}

std::shared_ptr<InvestigationTraceService> FrameForensicHost::investigationTrace() const {
  return frame_.investigation().investigationTrace();
}

std::shared_ptr<EvidenceStore> FrameForensicHost::evidenceStore() const {
  return frame_.evidence().evidenceStore();
}

void FrameForensicHost::watchMenuStates(QMenu& menu) {
  frame_.watchMenuStates(menu);
}

void FrameForensicHost::dispatchCommand(std::uint16_t id) {
  frame_.dispatchCommand(id);
}

}  // namespace qv::app
