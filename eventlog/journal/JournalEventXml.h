#pragma once
// One journal entry as event XML, so that the journal goes the same road as saved logs: PRIORITY to
// Level, SYSLOG_IDENTIFIER (else the unit, else the command) to Provider, _HOSTNAME to Computer, _PID
// to ProcessID, the realtime stamp to TimeCreated, the sequence number to EventRecordID, MESSAGE to the
// rendered message, and every field as event data.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

// The name of the local journal as a live channel.
inline constexpr std::u16string_view kJournalChannelName = u"Journal";

struct JournalEntry {
  std::vector<std::pair<std::string, std::string>> fields;  // as the journal stores them (UTF-8 or bytes)
  std::uint64_t realtimeUsec = 0;
  std::uint64_t seqnum = 0;
};

// 1 critical (emerg, alert, crit), 2 error, 3 warning, 4 information (notice, info), 5 verbose (debug);
// 4 when the entry has none.
std::uint8_t journalPriorityLevel(std::string_view priority);

// The sequence number of a cursor ("s=…;i=<hex>;…"); 0 when it has none.
std::uint64_t journalCursorSeqnum(std::string_view cursor);

void journalEntryXml(const JournalEntry& entry, std::u16string_view channel, std::u16string& xml);

}  // namespace qv
