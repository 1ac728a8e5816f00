/*
 * Reads the full text of a result's line, first through the document of an open tab and otherwise
 * through the searched file opened again. Both ways end in lineTextAt, which needs only a scanner,
 * the end of the data and the line's start. Files opened again stay in a map for the reader's
 * life, so many rows of one source share one opening.
 */
#include "app/searchresults/ResultLineReader.h"

#include <vector>

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "documents/session/DocumentSession.h"
#include "search/reread/RecordReopener.h"
#include "search/service/SearchService.h"

namespace qv::app {
namespace {

constexpr std::uint64_t kReopenedBlockBytes = 262'144;
constexpr std::uint64_t kReopenedBlocksKept = 4;
constexpr std::uint64_t kReopenedLineLimit = 1'048'576;

}  // namespace

std::optional<std::u16string> lineTextAt(LineScanner& scanner, std::uint64_t dataEnd,
                                         std::uint64_t lineStart) {
  std::vector<std::uint8_t> bytes;
  std::u16string text;
  std::uint64_t contentEnd = 0;
  bool cut = false;
  const Result<bool> read =
      scan::readWholeLine(scanner, dataEnd, lineStart, bytes, text, nullptr, contentEnd, &cut);
  // A read that failed and a read that found no line there give the same answer, nothing.
  if (!read || !*read) return std::nullopt;
  if (cut) {
    // contentEnd is where the reading stopped, so the difference is the number of bytes of the
    // line that are in the text.
    text +=
        format(u" [line cut: only its first {} bytes are exported]", formatThousands(contentEnd - lineStart));
  }
  return text;
}

ResultLineReader::ResultLineReader(const SearchService* searches, std::uint64_t session,
                                   OpenDocument openDocument)
    : searches_(searches), session_(session), openDocument_(std::move(openDocument)) {}

ResultLineReader::~ResultLineReader() = default;

std::optional<std::u16string> ResultLineReader::lineOf(const ResultRow& row, const ResultSource& source) {
  if (!row.hasLine || row.isEvent || source.event) return std::nullopt;
  if (DocumentSession* document = openDocument_ ? openDocument_(source) : nullptr;
      document != nullptr && document->isOpen()) {
    LineScanner& scanner = document->scanner();
    return lineTextAt(scanner, scanner.dataEnd(), row.lineStart);
  }
  // A source that was an open document is read only through its tab; once that is closed, there is
  // no second try from disk.
  if (source.member || source.documentId != 0) return std::nullopt;
  scan::RefineLineSource& file = reopened(row.source);
  if (!file.opened) return std::nullopt;
  return lineTextAt(*file.scanner, file.dataEnd, row.lineStart);
}

scan::RefineLineSource& ResultLineReader::reopened(std::int32_t sourceIndex) {
  // The entry is made before the opening is tried, so a failure is remembered too and later rows
  // of the source get the unopened entry at once. References into a std::map stay valid as more
  // sources are added.
  const auto [at, added] = reopened_.try_emplace(sourceIndex);
  scan::RefineLineSource& file = at->second;
  if (!added) return file;
  const std::optional<SourceRecord> record =
      searches_ != nullptr ? searches_->sourceRecord(session_, sourceIndex) : std::nullopt;
  if (!record || record->isArchiveMember()) return file;
  // Only the file that was searched, by its identity and format.
  RecordReopener reopener({*record}, ProbeOptions{});
  bool wait = false;
  Result<scan::RefineReader> reader = reopener.reopen(0, nullptr, wait);
  if (!reader) return file;
  // Set before adopt, which takes the reader over.
  reader->lineLimit = kReopenedLineLimit;
  file.adopt(std::move(*reader), kReopenedBlockBytes, kReopenedBlocksKept);
  return file;
}

}  // namespace qv::app
