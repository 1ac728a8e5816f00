#pragma once
// The events of a tab as the table an export writes, and the file name an export proposes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "eventlog/rows/EventProviderTable.h"
#include "eventlog/rows/EventRowsShared.h"
#include "jobs/export/RowTable.h"
#include "sources/descriptor/EventLogSource.h"

namespace qv {

inline constexpr std::array<std::u16string_view, 13> kEventExportColumns = {
    u"Time",   u"TimeUtc",  u"Level",     u"Provider", u"EventID", u"RecordID", u"Task",
    u"Opcode", u"Keywords", u"ProcessID", u"ThreadID", u"Log",     u"Message",
};

// The columns and one row per store row from index `first` to `last` (clamped to the rows held); no
// rows when the store is empty or `first` is beyond either. On the window thread or under the store's
// shared lock.
RowTable eventRowTable(const EventRowsShared& rows, const EventProviderTable& providers,
                       std::u16string_view logName, std::uint64_t first, std::uint64_t last);

// The log's display name with control characters and < > : " / \ | ? * as "-", then "-events".
std::u16string eventExportFileName(const EventLogSource& source);

}  // namespace qv
