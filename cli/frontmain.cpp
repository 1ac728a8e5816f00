// The command people and scripts run, `varnek`: it answers the query of a saved event log itself and
// becomes the full command-line program (cli/main.cpp) for every other command line. It is linked with
// only the code it calls, so that it loads none of the libraries the other commands need.

#include <unistd.h>

#include "cli/front/LinkedEvtxLibrary.h"
#include "cli/start/CommandsHandOver.h"
#include "cli/start/DataFolder.h"
#include "cli/start/SavedLogFront.h"
#include "cli/text/ExitCode.h"
#include "core/text/utf/Utf.h"

int main(int argc, char** argv) {
  const std::string programPath = qv::utf16ToUtf8(qv::app::ownExecutablePath());
  const qv::app::CommandsHandOver handOver(programPath, argc, argv);
  if (const auto query = qv::app::plainSavedLogQuery(argc, argv, environ)) {
    qv::useEvtxLibrary(qv::app::linkedEvtxLibrary());
    if (const auto answered = qv::app::answerSavedLogQuery(programPath, *query, handOver)) return *answered;
  }
  handOver.start();
  return qv::cli::OperationFailed;
}
