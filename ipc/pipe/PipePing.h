#pragma once
// Asking another window of the group whether its window thread still takes requests: a Ping query
// with a deadline of its own, so that a window that does not answer costs the asker no more than it.

#include <cstdint>
#include <string>

namespace qv {

enum class PingOutcome : std::uint8_t {
  Answered = 0,
  NoEndpoint = 1,  // no socket, or nobody serves it: the window is gone or not started yet
  NoAnswer = 2,    // it took the request but its window did not answer by the deadline
};

PingOutcome pingIpcPeer(const std::u16string& pipeName, const std::u16string& groupId,
                        std::uint32_t timeoutMs);

}  // namespace qv
