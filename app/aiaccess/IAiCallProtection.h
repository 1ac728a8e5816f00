#pragma once
// The tool calls as AI access reports and edits their rules: the environment the calls see, the
// window's compiled data protection and why it cannot be used, and a reload once the rules are saved.
// The tool calls implement it; it lives here because they stand above AI access.

#include <memory>
#include <string>

namespace qv {
struct AiDataProtection;
}  // namespace qv

namespace qv::mcp {
struct InvestigationEnvironment;
}  // namespace qv::mcp

namespace qv::app {

class IAiCallProtection {
 public:
  virtual ~IAiCallProtection() = default;

  virtual mcp::InvestigationEnvironment mcpEnvironment() = 0;
  // Null while the user's rules cannot be used.
  virtual std::shared_ptr<AiDataProtection> aiDataProtection() = 0;
  // Why the rules cannot be used; empty while they can.
  virtual const std::u16string& aiDataProtectionProblem() = 0;
  // The user saved the rules: the next call loads them again.
  virtual void reloadAiDataProtection() = 0;
};

}  // namespace qv::app
