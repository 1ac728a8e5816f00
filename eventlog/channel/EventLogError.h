#pragma once
// Errors of event-log operations: one mapping from the log's codes to error kinds, and the sentence a
// user sees for a failed operation.

#include <cstdint>
#include <string>

#include "core/base/Error.h"
#include "sources/descriptor/EventLogSource.h"

namespace qv {

// An event that cannot be found again (cleared or overwritten).
inline constexpr std::uint32_t kEventNotFoundCode = 1168;
inline constexpr std::uint32_t kEventAccessDeniedCode = 5;
inline constexpr std::uint32_t kEventLogChangedCode = 15011;
inline constexpr std::uint32_t kEventNoLiveDeliveryCode = 15009;
inline constexpr std::uint32_t kEventServiceGoneCode = 1722;

// A saved log whose reader process failed; the signal or the exit code is added to its base.
inline constexpr const char* kEvtxReaderContext = "EvtxReader";
inline constexpr std::uint32_t kEvtxReaderCpuCode = kEngineCodeBase + 0x4500;
inline constexpr std::uint32_t kEvtxReaderMemoryCode = kEngineCodeBase + 0x4501;
inline constexpr std::uint32_t kEvtxReaderSilentCode = kEngineCodeBase + 0x4502;
inline constexpr std::uint32_t kEvtxReaderMalformedCode = kEngineCodeBase + 0x4503;
inline constexpr std::uint32_t kEvtxReaderStartCode = kEngineCodeBase + 0x4504;
// libevtx is not installed (or not the version the program was built for).
inline constexpr std::uint32_t kEvtxReaderLibraryCode = kEngineCodeBase + 0x4505;
inline constexpr std::uint32_t kEvtxReaderSignalBase = kEngineCodeBase + 0x4600;
inline constexpr std::uint32_t kEvtxReaderExitBase = kEngineCodeBase + 0x4700;
Error evtxReaderError(std::uint32_t code);
// A record of a saved log the reader found in its first pass and could not read again (damaged).
inline constexpr std::uint32_t kEventUnreadableCode = kEngineCodeBase + 0x4506;

// The context of the refusal to open a Windows log on this system.
inline constexpr const char* kNoWindowsEventLogContext = "Windows event logs";
// The context of the refusal to read the window's generated test events outside the window.
inline constexpr const char* kWindowOnlyEventLogContext = "window-only event logs";
// The context of the refusal to read another computer's logs.
inline constexpr const char* kRemoteEventLogContext = "remote event logs";

// `context` names the failing call ("EvtQuery", "EvtNext", ...) or the refused request.
Error eventLogError(std::uint32_t code, const char* context);

// The sentence for people; `source` tells a saved log and the Security channel apart.
std::u16string describeEventLogError(const Error& error, const EventLogSource* source = nullptr);

}  // namespace qv
