#include "app/frame/hosts/ai/FrameAiAccessHost.h"

#include "app/explorer/CExplorerPanel.h"
#include "app/explorer/ExplorerComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/mcpcalls/McpCallsComponent.h"
#include "mcp/env/InvestigationEnvironment.h"

namespace qv::app {

QWidget* FrameAiAccessHost::dialogOwner() {
  return &frame_;
}

void FrameAiAccessHost::repaintAiBadges() {
  if (CExplorerPanel* explorer = frame_.explorer().explorerPanel()) explorer->repaintAiBadges();
}

mcp::InvestigationEnvironment FrameAiAccessHost::mcpEnvironment() {
  return frame_.mcpCalls().mcpEnvironment();
}

std::shared_ptr<AiDataProtection> FrameAiAccessHost::aiDataProtection() {
  return frame_.mcpCalls().aiDataProtection();
}

std::u16string FrameAiAccessHost::aiDataProtectionProblem() {
  return frame_.mcpCalls().aiDataProtectionProblem();
}

void FrameAiAccessHost::reloadAiDataProtection() {
  frame_.mcpCalls().reloadAiDataProtection();
}

Workspace* FrameAiAccessHost::workspace() {
  return frame_.workspace();
}

}  // namespace qv::app
