#pragma once
// Event-log sources as the program names them in text: "evtx://<path>" for a saved log file and
// "eventlog://<computer>/<channel>" for a live channel, with the channel percent-encoded. Every reader
// and writer of such a URI goes through these functions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

enum class EventLogSourceKind : std::uint8_t { Channel = 0, LogFile = 1 };

// Who named the source. The grammar accepts any computer and any absolute path; a source an outside
// client (an AI tool call, a pipe peer) names must be told apart from one the user chose, so that the
// access rules can refuse remote computers and files the user did not pick.
enum class SourceOrigin : std::uint8_t { User = 0, OutsideClient = 1 };

// How far a source reaches beyond this computer's own channels.
enum class EventLogReach : std::uint8_t { LocalChannel = 0, RemoteChannel = 1, LogFile = 2 };

struct EventLogSource {
  EventLogSourceKind kind = EventLogSourceKind::Channel;
  std::u16string computer;                   // empty for this computer
  std::u16string channel;                    // empty for a saved log
  std::u16string path;                       // absolute path of a saved log; empty for a channel
  SourceOrigin origin = SourceOrigin::User;  // not part of the URI nor of sameness
};

// None when the text is no valid event-log URI. `origin` is recorded in the result.
std::optional<EventLogSource> parseEventLogSourceText(std::u16string_view text,
                                                      SourceOrigin origin = SourceOrigin::User);
std::u16string eventLogSourceUri(const EventLogSource& source);
bool isEventLogUri(std::u16string_view text);
// 1 to 255 units, no control character, none of " * < > ? \ | and DEL, no white space at either end.
bool isValidChannelName(std::u16string_view channel);
// The short name of tabs and lists: a saved log's file name, or the channel without a leading
// "Microsoft-Windows-".
std::u16string eventChannelDisplayName(const EventLogSource& source);
// Same kind, computer and channel equal ignoring case, and the same path (compared exactly).
bool sameEventLogSource(const EventLogSource& a, const EventLogSource& b);

EventLogReach eventLogReach(const EventLogSource& source);
// True for a remote channel or a log file that an outside client named: the access rules must allow it
// before it is opened.
bool eventLogSourceNeedsApproval(const EventLogSource& source);

// The channel codec of the URI: " ", "#", "%", "?" and every unit above U+007F as "%XX" of their UTF-8
// bytes. Decoding fails (none) on a bad escape or on escaped bytes that are no valid UTF-8.
std::u16string percentEncodeChannel(std::u16string_view channel);
std::optional<std::u16string> percentDecodeChannel(std::u16string_view text);

}  // namespace qv
