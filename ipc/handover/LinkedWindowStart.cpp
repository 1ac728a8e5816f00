#include "ipc/handover/LinkedWindowStart.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "core/files/AtomicFile.h"
#include "core/system/FileCalls.h"
#include "core/text/Utf.h"
#include "ipc/handover/LinkedHandOverFiles.h"
#include "ipc/handover/LinkedRequestText.h"

extern char** environ;

namespace qv {

Result<std::uint32_t> startLinkedWindowProcess(std::u16string_view executable,
                                               const LinkedGroupRequest& request, bool portable,
                                               std::u16string_view scope) {
  auto handOver = linkedHandOverPath(request.instance);
  if (!handOver) return handOver.error();
  if (Status written = writeFileAtomic(*handOver, writeLinkedGroupRequest(request), 0600); !written)
    return written.error();

  // The arguments go to the new process as they are: no shell reads them.
  std::vector<std::string> arguments = {utf16ToUtf8(executable), "--internal-linked", utf16ToUtf8(*handOver)};
  if (scope != u"Varnek") {
    arguments.emplace_back("--internal-instance-scope");
    arguments.push_back(utf16ToUtf8(scope));
  }
  if (portable) arguments.emplace_back("--portable");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  const int failed = ::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ);
  if (failed != 0) {
    ::unlink(utf16ToUtf8(*handOver).c_str());
    return errorFromCode(failed, "start a linked window");
  }
  // The window lives on its own; this thread only collects its exit status so that it leaves no zombie.
  std::thread([child] {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return static_cast<std::uint32_t>(child);
}

}  // namespace qv
