#include "mcp/env/InvestigationEnvironment.h"

#include "ai/protection/AiDataProtection.h"

namespace qv::mcp {

AiPathCheck InvestigationEnvironment::judgeAccess(std::u16string_view pathOrChannel) const {
  if (checkAccess) return checkAccess(pathOrChannel);
  return AiPathCheck{false, true, u"No AI access rule allows this path."};
}

void copyBuildFacts(const InvestigationEnvironment& from, InvestigationEnvironment& to) {
  to.version = from.version;
  to.commit = from.commit;
  to.configuration = from.configuration;
  to.architecture = from.architecture;
  to.releaseDate = from.releaseDate;
  to.toolchain = from.toolchain;
}

std::shared_ptr<AiDataProtection> protectionFor(const InvestigationEnvironment& environment) {
  return environment.dataProtection ? environment.dataProtection : builtinProtectionRules();
}

}  // namespace qv::mcp
