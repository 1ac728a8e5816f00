/*
 * Writes ranges of event rows through a real file sink and compares the bytes read back, for TSV,
 * CSV and JSON Lines. A range first becomes a table of text cells, which the writer encodes into
 * the sink; the target file changes only at the commit. Other tests look at the table alone for
 * its row and column counts, or at the file name offered for an event source. The full-row
 * comparison needs its time zone set before the table is built, since the Time column is local.
 */
#include "eventlog/export/EventRowTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>

#include "EventExportRows.h"
#include "core/base/Result.h"
#include "core/export/FileExportSink.h"
#include "core/text/utf/Utf.h"
#include "jobs/export/RowTableWriter.h"
#include "support/files/ScopedTimeZone.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// The thirteen column names in table order. An export without rows must equal exactly this, line
// end included.
constexpr std::string_view kEventTsvHeader =
    "Time\tTimeUtc\tLevel\tProvider\tEventID\tRecordID\tTask\tOpcode\tKeywords\tProcessID\tThreadID\tLog\t"
    "Message\r\n";

// The rows from `first` to `last` written to `path` as the export service writes a table: one atomic
// replacement, none when it fails or is cancelled.
Status exportEventRows(const EventRowsShared& rows, std::u16string_view logName, std::uint64_t first,
                       std::uint64_t last, std::u16string_view path, RowTableFormat format,
                       ExportEncoding encoding, const std::atomic<bool>* cancel) {
  // The sink is local to this function, so a return before the commit destroys it uncommitted. The
  // cancellation test relies on that when it counts the files left in the folder.
  Result<std::unique_ptr<FileExportSink>> sink = FileExportSink::create(path);
  if (!sink) return sink.error();
  const RowTable table = eventRowTable(rows, rows.providers, logName, first, last);
  if (Status written = writeRowTable(table, format, encoding, **sink, cancel); !written) return written;
  return (*sink)->commit();
}

// Returns the bytes of the file, so encoding marks and line ends take part in the comparison. The
// folder has to outlive the read, which holds because the result is built before the locals are
// destroyed.
std::string exportedEvents(const EventRowsShared& rows, std::uint64_t first, std::uint64_t last,
                           RowTableFormat format, ExportEncoding encoding) {
  test::TempFolder folder;
  // EXPECT rather than ASSERT, because googletest's ASSERT macros need a function that returns
  // void. After a failed export the read below still runs.
  EXPECT_TRUE(
      exportEventRows(rows, u"System", first, last, folder.wide("events"), format, encoding, nullptr));
  return folder.read("events");
}

TEST(EventRowTableTest, EveryKindOfRowExportsItsCellsInEachFormat) {
  test::ScopedTimeZone zone("IST-5:30");
  const auto rows = test::eventExportStore();
  // TSV keeps each row on one line by turning every line-break character into a space:
  // "entered\r\nthe" gets two spaces, "running\nstate" one. The marker leaves nine cells empty
  // between TimeUtc and Log, so its columns still line up. Process and thread ids appear only for
  // the row flagged as having them, and the level 0 row reads Information.
  const std::string tsv =
      std::string(kEventTsvHeader) +
      "2024-03-01 15:30:01.250\t2024-03-01T10:00:01.250Z\tError\tService Control Manager\t7036\t1\t3\t1\t"
      "0x8080000000000000\t612\t700\tSystem\tThe service entered  the running state.\r\n"
      "2024-03-01 15:30:00.250\t2024-03-01T10:00:00.250Z\t\t\t\t\t\t\t\t\t\tSystem\t-- LIVE skipped ahead\r\n"
      "2024-03-01 15:30:03.250\t2024-03-01T10:00:03.250Z\tInformation\tDisk\t7036\t3\t3\t1\t"
      "0x8080000000000000\t\t\tSystem\t[message not formatted in time]\r\n"
      "2024-03-01 15:30:04.250\t2024-03-01T10:00:04.250Z\tInformation\tDisk\t7036\t4\t3\t1\t"
      "0x8080000000000000\t\t\tSystem\theld [message continues: 20000 characters in total - Copy Message "
      "on the event copies all of it]\r\n"
      "2024-03-01 15:30:05.250\t2024-03-01T10:00:05.250Z\tWarning\tDisk\t7036\t5\t3\t1\t"
      "0x8080000000000000\t\t\tSystem\t [the log no longer holds this event: no message]\r\n";
  EXPECT_EQ(exportedEvents(*rows, 0, 4, RowTableFormat::Tsv, ExportEncoding::Utf8), tsv);

  // A spreadsheet would run a marker's "-- " as a formula: the CSV field rule puts "'" in front.
  const std::string csv =
      "\xEF\xBB\xBF"
      "Time,TimeUtc,Level,Provider,EventID,RecordID,Task,Opcode,Keywords,ProcessID,ThreadID,Log,Message\r\n"
      "2024-03-01 15:30:01.250,2024-03-01T10:00:01.250Z,Error,Service Control Manager,7036,1,3,1,"
      "0x8080000000000000,612,700,System,\"The service entered\r\nthe running\nstate.\"\r\n"
      "2024-03-01 15:30:00.250,2024-03-01T10:00:00.250Z,,,,,,,,,,System,'-- LIVE skipped ahead\r\n"
      "2024-03-01 15:30:03.250,2024-03-01T10:00:03.250Z,Information,Disk,7036,3,3,1,"
      "0x8080000000000000,,,System,[message not formatted in time]\r\n"
      "2024-03-01 15:30:04.250,2024-03-01T10:00:04.250Z,Information,Disk,7036,4,3,1,"
      "0x8080000000000000,,,System,held [message continues: 20000 characters in total - Copy Message on "
      "the event copies all of it]\r\n"
      "2024-03-01 15:30:05.250,2024-03-01T10:00:05.250Z,Warning,Disk,7036,5,3,1,"
      "0x8080000000000000,,,System,\" [the log no longer holds this event: no message]\"\r\n";
  // CSV keeps the line breaks of the first message as they are, inside quotes. The last message is
  // quoted as well; it starts with a space because the note follows an empty message.
  EXPECT_EQ(exportedEvents(*rows, 0, 4, RowTableFormat::Csv, ExportEncoding::Utf8WithMark), csv);

  // Each value is a JSON string, numbers included, and cells without a value are empty strings
  // rather than left out. Line breaks are escaped, so one row stays one line, and the marker's
  // leading "--" gets no apostrophe here.
  const std::string jsonl =
      "{\"Time\":\"2024-03-01 15:30:01.250\",\"TimeUtc\":\"2024-03-01T10:00:01.250Z\",\"Level\":\"Error\","
      "\"Provider\":\"Service Control Manager\",\"EventID\":\"7036\",\"RecordID\":\"1\",\"Task\":\"3\","
      "\"Opcode\":\"1\",\"Keywords\":\"0x8080000000000000\",\"ProcessID\":\"612\",\"ThreadID\":\"700\","
      "\"Log\":\"System\",\"Message\":\"The service entered\\r\\nthe running\\nstate.\"}\r\n"
      "{\"Time\":\"2024-03-01 15:30:00.250\",\"TimeUtc\":\"2024-03-01T10:00:00.250Z\",\"Level\":\"\","
      "\"Provider\":\"\",\"EventID\":\"\",\"RecordID\":\"\",\"Task\":\"\",\"Opcode\":\"\",\"Keywords\":\"\","
      "\"ProcessID\":\"\",\"ThreadID\":\"\",\"Log\":\"System\",\"Message\":\"-- LIVE skipped ahead\"}\r\n";
  EXPECT_EQ(exportedEvents(*rows, 0, 1, RowTableFormat::JsonLines, ExportEncoding::Utf8), jsonl);
}

TEST(EventRowTableTest, TheRangeIsClampedToTheRowsHeld) {
  const auto rows = test::eventExportStore();
  struct Case {
    std::uint64_t first;
    std::uint64_t last;
    std::size_t count;
  };
  // The store holds indices 0 to 4. So 3-99 gives rows 3 and 4, 4-4 one row, 5-9 starts past the
  // newest row, and 3-2 is reversed; the last two give no rows instead of failing.
  const Case cases[] = {{3, 99, 2}, {4, 4, 1}, {5, 9, 0}, {3, 2, 0}};
  for (const Case& c : cases) {
    const RowTable table = eventRowTable(*rows, rows->providers, u"System", c.first, c.last);
    EXPECT_EQ(table.rows.size(), c.count) << c.first << "-" << c.last;
    // The columns do not depend on the range: a table without rows still has all of them.
    EXPECT_EQ(table.columns.size(), 13u);
  }
  EventRowsShared empty;
  EXPECT_EQ(exportedEvents(empty, 0, 0, RowTableFormat::Tsv, ExportEncoding::Utf8), kEventTsvHeader);
}

TEST(EventRowTableTest, ACancelledExportLeavesTheOldFileAndNoTemporary) {
  EventRowsShared rows;
  // Record ids 1 to 300 land at indices 0 to 299, the range exported below.
  for (std::uint64_t id = 1; id <= 300; ++id) rows.append(test::eventExportRow(id, 4, u"m"));
  test::TempFolder folder;
  folder.write("events.tsv", "old");
  // The flag is set before the export starts, so the writer finds the cancellation without any
  // timing between threads.
  std::atomic<bool> cancel{true};
  const Status exported = exportEventRows(rows, u"System", 0, 299, folder.wide("events.tsv"),
                                          RowTableFormat::Tsv, ExportEncoding::Utf8, &cancel);
  // ASSERT, since the error read next exists only when the export failed.
  ASSERT_FALSE(exported);
  EXPECT_EQ(exported.error().kind, ErrorKind::Cancelled);
  EXPECT_EQ(folder.read("events.tsv"), "old");
  // One directory entry means that only the old file is there: the sink took its temporary with
  // it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(EventRowTableTest, TheFileNameReplacesWhatNoFileNameMayHold) {
  struct Case {
    std::u16string channel;
    std::u16string name;
  };
  // The "Microsoft-Windows-" prefix is dropped, and the slash, each reserved character and the
  // control character 0x01 become one hyphen each. The escape \x01 ends before "j", which is no
  // hexadecimal digit.
  const Case cases[] = {
      {u"Microsoft-Windows-PowerShell/Operational", u"PowerShell-Operational-events"},
      {u"System", u"System-events"},
      {u"a<b>c:d\"e\\f|g?h*i\x01j", u"a-b-c-d-e-f-g-h-i-j-events"},
  };
  for (const Case& c : cases) {
    EventLogSource source;
    source.channel = c.channel;
    EXPECT_EQ(eventExportFileName(source), c.name) << toUtf8(c.channel);
  }
  EventLogSource saved;
  // A saved log is named after the last part of its path, with the extension kept and the colon
  // replaced.
  saved.kind = EventLogSourceKind::LogFile;
  saved.path = u"/logs/Saved:Application.evtx";
  EXPECT_EQ(eventExportFileName(saved), u"Saved-Application.evtx-events");
}

}  // namespace
}  // namespace qv
