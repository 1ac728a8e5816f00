/*
 * Saves a request to a hand-over file, then launches the executable detached with that file's path
 * among its arguments, so the request itself travels on disk and not on the command line.
 */
#include "ipc/handover/LinkedWindowStart.h"

#include <unistd.h>

#include <vector>

#include "core/files/AtomicFile.h"
#include "core/system/DetachedProcess.h"
#include "core/system/FileCalls.h"
#include "core/text/utf/Utf.h"
#include "ipc/handover/LinkedHandOverFiles.h"
#include "ipc/handover/LinkedRequestText.h"

namespace qv {

Result<std::uint32_t> startLinkedWindowProcess(std::u16string_view executable,
                                               const LinkedGroupRequest& request, bool portable,
                                               std::u16string_view scope) {
  auto handOver = linkedHandOverPath(request.instance);
  if (!handOver) return handOver.error();
  // Must come before the launch, as the new process gets only the path; a failed write returns
  // here with nothing started.
  if (Status written = writeFileAtomic(*handOver, writeLinkedGroupRequest(request), 0600); !written)
    return written.error();

  // The arguments go to the new process as they are: no shell reads them.
  std::vector<std::string> arguments = {utf16ToUtf8(executable), "--internal-linked", utf16ToUtf8(*handOver)};
  if (scope != u"Varnek") {
    arguments.emplace_back("--internal-instance-scope");
    arguments.push_back(utf16ToUtf8(scope));
  }
  if (portable) arguments.emplace_back("--portable");
  auto started = sys::startDetachedProcess(std::move(arguments), "start a linked window");
  // After a successful start the file stays, since the new process may not have read it yet. The
  // result of unlink is ignored, so the caller still gets the launch error.
  if (!started) ::unlink(utf16ToUtf8(*handOver).c_str());
  return started;
}

}  // namespace qv
