/*
 * Passes facts fixed at build time, held in macros and an embedded pack, to the code that uses
 * them at run time.
 */
#include "cli/start/ProgramFacts.h"

#include "core/help/ProductWebAddress.h"
#include "core/knowledge/KnowledgePackBytes.h"
#include "core/text/utf/Utf.h"

namespace qv::app {

BuildIdentity buildIdentity() {
  // Values are matched to members by position, so their order must follow the declaration of
  // BuildIdentity.
  return BuildIdentity{utf8ToUtf16(VARNEK_VERSION),    utf8ToUtf16(VARNEK_COMMIT),
                       utf8ToUtf16(VARNEK_BUILD_TYPE), utf8ToUtf16(VARNEK_ARCHITECTURE),
                       utf8ToUtf16(VARNEK_BUILD_DATE), utf8ToUtf16(VARNEK_TOOLCHAIN)};
}

void registerProgramResources() {
  registerKnowledgePackBytes(embeddedKnowledgePack());
  setProductWebAddresses(utf8ToUtf16(VARNEK_ONLINE_HELP_ADDRESS), utf8ToUtf16(VARNEK_WEBSITE_ADDRESS));
}

}  // namespace qv::app
