#include "app/searchresults/ResultLineReader.h"

#include <algorithm>
#include <vector>

#include "documents/session/DocumentSession.h"
#include "search/service/SearchService.h"
#include "sources/text/TextEncoding.h"

namespace qv::app {
namespace {

constexpr std::uint64_t kReopenedBlockBytes = 262'144;
constexpr std::uint64_t kReopenedBlocksKept = 4;
constexpr std::uint64_t kReopenedLineLimit = 1'048'576;

}  // namespace

std::optional<std::u16string> lineTextAt(LineScanner& scanner, std::uint64_t lineStart) {
  const Result<LineExtent> line = scanner.lineAt(lineStart);
  if (!line || line->start != lineStart) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  if (!scanner.readBytes(line->start, std::min(line->contentEnd, scanner.dataEnd()), bytes))
    return std::nullopt;
  std::u16string text;
  decodeLineBytes(scanner.encoding(), bytes, text);
  return text;
}

ResultLineReader::ResultLineReader(const SearchService* searches, std::uint64_t session,
                                   OpenDocument openDocument)
    : searches_(searches), session_(session), openDocument_(std::move(openDocument)) {}

ResultLineReader::~ResultLineReader() = default;

std::optional<std::u16string> ResultLineReader::lineOf(const ResultRow& row, const ResultSource& source) {
  if (!row.hasLine || row.isEvent || source.event) return std::nullopt;
  if (DocumentSession* document = openDocument_ ? openDocument_(source) : nullptr;
      document != nullptr && document->isOpen())
    return lineTextAt(document->scanner(), row.lineStart);
  if (source.member || source.documentId != 0) return std::nullopt;
  LineScanner* scanner = reopenedScanner(row.source);
  return scanner != nullptr ? lineTextAt(*scanner, row.lineStart) : std::nullopt;
}

LineScanner* ResultLineReader::reopenedScanner(std::int32_t sourceIndex) {
  const auto [at, added] = reopened_.try_emplace(sourceIndex);
  Reopened& reopened = at->second;
  if (!added) return reopened.scanner.get();
  const std::optional<SourceRecord> record =
      searches_ != nullptr ? searches_->sourceRecord(session_, sourceIndex) : std::nullopt;
  if (!record || record->isArchiveMember()) return nullptr;
  bool shareBusy = false;
  // Only the file that was searched, by its identity and format.
  reopened.source = rereadResultRecord(*record, ProbeOptions{}, {}, shareBusy);
  if (!reopened.source) return nullptr;
  reopened.blocks =
      std::make_unique<BlockReader>(reopened.source->source.get(), kReopenedBlockBytes, kReopenedBlocksKept);
  reopened.scanner = std::make_unique<LineScanner>(*reopened.blocks, kReopenedLineLimit);
  reopened.scanner->setBlock(reopened.source->encoding, reopened.source->length);
  return reopened.scanner.get();
}

}  // namespace qv::app
