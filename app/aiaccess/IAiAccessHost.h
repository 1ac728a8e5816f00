#pragma once
// What the AI access component needs of the window: the dialogs' owner and the open documents.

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
  // Null before the window made it.
  virtual Workspace* workspace() = 0;
};

}  // namespace qv::app
