#pragma once
// The message format of the commands, plain status replies and query answers. Pure functions on
// byte buffers; every decoding failure is an invalid-data error whose context is one fixed "ipc: …"
// message, and nothing is partly decoded.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "ipc/message/IpcCommand.h"

namespace qv {

inline constexpr std::size_t kIpcHeaderBytes = 16;
inline constexpr std::uint32_t kIpcMaxPayloadBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kIpcMaxMessageBytes = kIpcHeaderBytes + kIpcMaxPayloadBytes;
inline constexpr std::size_t kIpcStatusReplyBytes = 4;
inline constexpr std::uint32_t kIpcMaxAnswerBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kIpcMaxQueryReplyBytes = 8 + kIpcMaxAnswerBytes;

enum class IpcReplyStatus : std::uint32_t { Answered = 0, NoAnswerInTime = 2, Stopping = 3 };

// The grammars of event-log sources, history options and event-ID lists belong to the
// event-log readers above this library; the receiver passes them in so that a value they refuse is
// refused here. An empty check accepts every value within the length limits.
struct IpcValueChecks {
  std::function<bool(std::u16string_view)> eventSource;
  std::function<bool(std::u16string_view)> eventHistory;
  std::function<bool(std::u16string_view)> eventIds;
};

// Never fails; senders keep their values within the decoder's limits.
std::vector<std::uint8_t> encodeIpcCommand(const IpcCommand& command);

// The whole message length (header and payload) that the 16-byte header announces.
Result<std::size_t> checkIpcHeader(std::span<const std::uint8_t> message);
Result<IpcCommand> decodeIpcCommand(std::span<const std::uint8_t> message, const IpcValueChecks& checks = {});

// The 4-byte plain reply: 0 accepted, 1 refused, kIpcStatusNotSaved in the low byte with an errno above
// it: the window made the change but could not save it (ipcNotSavedStatus); kIpcStatusClosing refused by
// a window that is closing (the sender may find the next one).
inline constexpr std::uint32_t kIpcStatusNotSaved = 2;
inline constexpr std::uint32_t kIpcStatusClosing = 3;
std::vector<std::uint8_t> encodeIpcStatusReply(std::uint32_t status);
std::uint32_t ipcNotSavedStatus(std::uint32_t errorCode);

struct IpcQueryReply {
  IpcReplyStatus status = IpcReplyStatus::Answered;
  std::string text;  // UTF-8
};

// The text is written only with status 0.
std::vector<std::uint8_t> encodeIpcQueryReply(IpcReplyStatus status, std::string_view text);
Result<IpcQueryReply> parseIpcQueryReply(std::span<const std::uint8_t> reply);

}  // namespace qv
