#pragma once
// Writes a byte range of an open document into an export sink: the original bytes, the decoded text in
// the export encoding, or one CSV, TSV or JSON Lines row per record (a multi-line record is one row). It
// reads through its own duplicate of the document's source, so a log that grows meanwhile is exported up to
// the end fixed at the start, and it works in slices so that a large export shares its executor and shows
// progress. A source that is busy (an archive entry whose readers are all in use, or still decoding toward
// the position) fails nothing: the step ends running and the same read is tried again.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/export/ExportSink.h"
#include "formats/record/MultiLineRecord.h"
#include "formats/record/ParsedRecord.h"
#include "jobs/export/RowTableWriter.h"
#include "search/matchers/SearchQuery.h"
#include "sources/file/ByteSource.h"
#include "sources/text/TextEncoding.h"

namespace qv {

struct FormatContext;
class BlockCache;
class FileSource;
class LineScanner;
class TextMatcher;

enum class RecordExportFormat : std::uint8_t { originalBytes = 0, text = 1, csv = 2, tsv = 3, jsonLines = 4 };
// The values of the setting export.lineEndings.
enum class ExportLineEndings : std::uint8_t { preserve = 0, crlf = 1, lf = 2 };

struct RecordExportOptions {
  RecordExportFormat format = RecordExportFormat::text;
  ExportEncoding encoding = ExportEncoding::Utf8;
  ExportLineEndings lineEndings = ExportLineEndings::preserve;
  char16_t separator = u',';
  std::u16string documentName;
};

// What the export reads: the document's source duplicate, its encoding and line settings, its format.
struct RecordExportSource {
  std::unique_ptr<ByteSource> source;
  TextEncoding encoding;
  std::uint64_t maxLineLength = 0;
  std::shared_ptr<const FormatContext> format;  // empty without a record format
  std::uint64_t rangeStart = 0;
  std::uint64_t rangeEnd = 0;  // exclusive
  // The source itself when it is an archive entry or a compressed log still being decoded and the range
  // runs to its end: the range's end then follows the decoding to the entry's end.
  FileSource* decoding = nullptr;
};

class RecordExport {
 public:
  enum class State : std::uint8_t { running = 0, completed = 1, cancelled = 2, failed = 3 };

  // A slice ends once this many source bytes were consumed in one call.
  static constexpr std::uint64_t kSliceBytes = 4u << 20;
  static constexpr std::uint64_t kPieceBytes = 1u << 20;

  RecordExport(RecordExportSource source, RecordExportOptions options, ExportSink& sink);
  // Only the lines the find selects are written.
  RecordExport(RecordExportSource source, SearchQuery find, RecordExportOptions options, ExportSink& sink);
  ~RecordExport();
  RecordExport(const RecordExport&) = delete;
  RecordExport& operator=(const RecordExport&) = delete;

  // Once, on the window thread before the export is launched: running, or failed with `message()`.
  State prepare();
  // One slice: running while work remains, else the final state.
  State step(const std::atomic<bool>& cancel);
  // After a step that ended running: how long to wait before the next (0: at once), and whether it waits
  // for an archive reader to become free.
  std::int64_t retryAfterMs() const { return retryAfterMs_; }
  bool waitingForReader() const { return waitingForReader_; }

  State state() const { return state_; }
  const std::u16string& message() const { return message_; }
  std::uint64_t done() const { return done_; }
  std::uint64_t total() const { return total_; }
  std::uint64_t bytesWritten() const { return bytesWritten_; }

 private:
  State fail(std::u16string text);
  // A failed read: a busy source leaves the export running to read again, anything else fails it.
  State readFailed(const Error& error);
  // The first line's start, for an export by lines; false when the step must end.
  bool locateFirstLine();
  // Moves the range's end on with the entry's decoding, a lead ahead of the export; false when the step
  // must end (the decoding is behind, busy, or failed).
  bool followDecoding();
  bool flush(bool always);
  bool lineBased() const;
  bool writeLine(std::uint64_t start, std::uint64_t contentEnd, std::uint64_t end);
  void appendEncoded(std::u16string_view text);
  void appendRowEnd();
  // A CSV, TSV or JSON Lines row of one record's text (its lines joined by "\n").
  void writeRecord(std::u16string_view text);
  // Multi-line formats: the line joins the pending record or starts the next, writing the pending one.
  void addToRecord(std::u16string_view line, std::uint64_t lineBytes, bool matched);
  void writePendingRecord();
  void writeRow(bool parsed, std::u16string_view whole);
  void writeJsonLine(bool parsed, std::u16string_view whole);
  // Into `bytes_`; false when the step must end (busy or failed).
  bool readBytes(std::uint64_t start, std::uint64_t end);
  bool readText(std::uint64_t start, std::uint64_t end, std::u16string& text);

  RecordExportSource input_;
  RecordExportOptions options_;
  ExportSink& sink_;
  std::optional<SearchQuery> find_;
  std::unique_ptr<TextMatcher> matcher_;
  std::unique_ptr<BlockCache> reader_;
  std::unique_ptr<LineScanner> scanner_;

  State state_ = State::running;
  std::u16string message_;
  std::uint64_t done_ = 0;
  std::uint64_t total_ = 0;
  std::uint64_t bytesWritten_ = 0;
  std::uint64_t position_ = 0;
  bool located_ = false;
  std::int64_t retryAfterMs_ = 0;
  bool waitingForReader_ = false;

  std::unique_ptr<RecordFramer> framer_;  // only for rows of a multi-line format
  std::u16string pending_;                // the record being gathered
  bool hasPending_ = false;
  bool pendingMatched_ = false;  // a line of it matched the find

  std::vector<std::u16string> columns_;
  bool headerWritten_ = false;
  std::vector<std::uint8_t> bytes_;
  std::u16string text_;
  std::string output_;
  ParsedRecord record_;
};

}  // namespace qv
