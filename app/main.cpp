// The executable: its arguments as UTF-16 and the build's identity, handed to the program entry.

#include <string>
#include <vector>

#include "app/entry/ProgramEntry.h"
#include "core/help/ProductWebAddress.h"
#include "core/knowledge/KnowledgePackBytes.h"
#include "core/text/Utf.h"

int main(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(qv::utf8ToUtf16(argv[i]));
  const qv::BuildIdentity build{qv::utf8ToUtf16(VARNEK_VERSION),    qv::utf8ToUtf16(VARNEK_COMMIT),
                                qv::utf8ToUtf16(VARNEK_BUILD_TYPE), qv::utf8ToUtf16(VARNEK_ARCHITECTURE),
                                qv::utf8ToUtf16(VARNEK_BUILD_DATE), qv::utf8ToUtf16(VARNEK_TOOLCHAIN)};
  qv::registerKnowledgePackBytes(qv::embeddedKnowledgePack());
  qv::setProductWebAddresses(qv::utf8ToUtf16(VARNEK_ONLINE_HELP_ADDRESS),
                             qv::utf8ToUtf16(VARNEK_WEBSITE_ADDRESS));
  return qv::app::runProgram(arguments, build);
}
