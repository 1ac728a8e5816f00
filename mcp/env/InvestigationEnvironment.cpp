#include "mcp/env/InvestigationEnvironment.h"

#include "ai/protection/AiDataProtection.h"

namespace qv::mcp {

AiPathCheck InvestigationEnvironment::judgeAccess(std::u16string_view pathOrChannel) const {
  if (checkAccess) return checkAccess(pathOrChannel);
  return AiPathCheck{false, true, u"No AI access rule allows this path."};
}

std::shared_ptr<AiDataProtection> protectionFor(const InvestigationEnvironment& environment) {
  return environment.dataProtection ? environment.dataProtection : builtinProtectionRules();
}

}  // namespace qv::mcp
