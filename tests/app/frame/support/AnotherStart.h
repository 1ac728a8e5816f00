#pragma once
// What a second start of the program does to a window under test: hands a request to the window's
// socket from another thread, while the test's thread, the window's, goes on taking its requests.

#include <chrono>
#include <future>
#include <string>

#include "ipc/pipe/PipeClient.h"
#include "support/window/QtWaitFor.h"

namespace qv::test {

// The sender's answer, once the window took the request or refused it.
inline Result<std::uint32_t> handOverFromAnotherStart(const std::u16string& pipe, const IpcCommand& command,
                                                      std::uint32_t timeoutMs = 5000) {
  auto sent = std::async(std::launch::async, [&] { return sendIpcCommand(pipe, command, timeoutMs); });
  (void)waitForQtCondition(
      [&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  return sent.get();
}

}  // namespace qv::test
