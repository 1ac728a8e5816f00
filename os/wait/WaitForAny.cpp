/*
 * Polls the descriptors against a deadline fixed at entry, so that a signal or an early wake-up
 * shortens the next wait instead of starting the time-out afresh.
 */
#include "os/wait/WaitForAny.h"

#include <poll.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "core/time/SteadyClock.h"

namespace qv::os {

Result<std::optional<std::size_t>> waitForAny(std::span<const int> handles, std::int64_t timeoutMs) {
  std::vector<pollfd> fds;
  fds.reserve(handles.size());
  for (int handle : handles) fds.push_back(pollfd{handle, POLLIN, 0});
  const std::int64_t deadline = timeoutMs < 0 ? 0 : steadyNowNs() + timeoutMs * 1'000'000;
  for (;;) {
    int wait = -1;
    if (timeoutMs >= 0) {
      const std::int64_t leftNs = deadline - steadyNowNs();
      // Rounded up: with 0.4 ms left the poll waits 1 ms rather than spinning on a zero time-out.
      const std::int64_t leftMs = leftNs <= 0 ? 0 : (leftNs + 999'999) / 1'000'000;
      wait = static_cast<int>(leftMs > INT_MAX ? INT_MAX : leftMs);
    }
    const int ready = ::poll(fds.data(), fds.size(), wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return lastError("WaitForMultipleObjects");
    }
    // The lowest index wins when several are ready. Errors and hang-ups also set revents, so they
    // end the wait too.
    for (std::size_t i = 0; i < fds.size(); ++i)
      if (fds[i].fd >= 0 && fds[i].revents != 0) return std::optional<std::size_t>(i);
    if (ready == 0 && (timeoutMs < 0 || steadyNowNs() >= deadline)) return std::optional<std::size_t>();
  }
}

}  // namespace qv::os
