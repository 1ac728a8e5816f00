#pragma once
// What the AI access component needs of the window: the dialogs' owner, the explorer's badges, the tool
// calls' environment and data protection, and the open documents.

#include <memory>
#include <string>

class QWidget;

namespace qv {
class Workspace;
struct AiDataProtection;
}  // namespace qv

namespace qv::mcp {
struct InvestigationEnvironment;
}

namespace qv::app {

class IAiAccessHost {
 public:
  virtual ~IAiAccessHost() = default;
  virtual QWidget* dialogOwner() = 0;
  // The File Explorer shows the rules in force.
  virtual void repaintAiBadges() = 0;
  // The environment a tool call is judged under now.
  virtual mcp::InvestigationEnvironment mcpEnvironment() = 0;
  // The window's compiled rule set; null while the user's rules cannot be used, with the loader's reason.
  virtual std::shared_ptr<AiDataProtection> aiDataProtection() = 0;
  virtual std::u16string aiDataProtectionProblem() = 0;
  // The user saved the rules: the next call loads them again.
  virtual void reloadAiDataProtection() = 0;
  // Null before the window made it.
  virtual Workspace* workspace() = 0;
};

}  // namespace qv::app
