#pragma once
// The few socket steps the HTTP listener repeats: bounded sends, sliced waits, peer texts.

#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::os {

std::int64_t monotonicMs();

// Sends all of `bytes` in pieces of at most 1 MiB, never raising SIGPIPE; false when a send failed,
// timed out (the socket's send time-out) or moved nothing.
bool sendAllBytes(int socket, std::string_view bytes);

enum class ReadOutcome { Data, Closed, Failed, TimedOut, Stopping };

// Waits at most until `deadlineMs`, in slices of at most 100 ms so that `stopping` is seen, then
// appends up to `maxBytes` to `buffer`.
ReadOutcome readWithDeadline(int socket, std::string& buffer, std::size_t maxBytes, std::int64_t deadlineMs,
                             const std::atomic<bool>& stopping);

// "{address}:{port}" for IPv4, "[{address}]:{port}" for IPv6.
std::string peerText(const sockaddr_storage& address);

}  // namespace qv::os
