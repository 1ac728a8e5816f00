// Copy Match and Copy Line of Search Results: the text is read from the source as it is now, never from
// what the search kept, so that a cut preview still copies the whole line. An open document answers
// from its own reader while it shows what was searched; a closed file is read where it lies, when it is
// still the file that was searched.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/copy/CopyComponent.h"
#include "app/copy/ICopyHost.h"
#include "app/framehost/reports/IStatusSink.h"
#include "core/base/Error.h"
#include "core/text/find/CaseText.h"
#include "core/text/utf/Utf.h"
#include "documents/caretline/WholeLine.h"
#include "documents/session/DocumentSession.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/file/FileIdentity.h"
#include "ui/clipboard/ClipboardCopy.h"

namespace qv::app {
namespace {

constexpr std::u16string_view kChangedSinceSearch =
    u"The file has changed since the search (closed or reloaded) - search again.";
constexpr std::u16string_view kShorterNow =
    u"The file is shorter now - the text is no longer at this position.";
constexpr std::u16string_view kLineEndsNotFound =
    u"The line is too long to find its start or end - open the file and select the part you need.";
constexpr std::u16string_view kClosedFileChanged =
    u"The file has changed since (rotated, replaced or shortened) - the text is no longer at this position.";
constexpr std::u16string_view kClosedLineTooLong =
    u"The line is too long to copy from here - open the file and select the part you need.";
// How far a closed file is read around the match for its line, each way.
constexpr std::uint64_t kLineReach = 1u << 20;

// Why a closed file gave no text.
enum class ClosedRead { Ok, Shorter, LineTooLong, Failed };

// The line of a closed file that holds [offset, offset + length), or the match itself. A line whose
// start or end lies beyond the reach is refused rather than copied cut.
ClosedRead readClosedFile(const std::u16string& path, std::uint64_t offset, std::uint64_t length,
                          bool wholeLine, std::string& out, Error& error) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  if (!file) {
    error = lastError("open");
    return ClosedRead::Failed;
  }
  file.seekg(0, std::ios::end);
  const auto fileSize = static_cast<std::uint64_t>(std::max<std::streamoff>(0, file.tellg()));
  if (offset + length > fileSize) return ClosedRead::Shorter;
  const std::uint64_t from = wholeLine ? offset - std::min(offset, kLineReach) : offset;
  const std::uint64_t size =
      std::min(fileSize - from, wholeLine ? (offset - from) + length + kLineReach : length);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  file.seekg(static_cast<std::streamoff>(from));
  file.read(bytes.data(), static_cast<std::streamsize>(size));
  if (static_cast<std::uint64_t>(file.gcount()) != size) {
    error = lastError("read");
    return ClosedRead::Failed;
  }
  const auto at = static_cast<std::size_t>(offset - from);
  if (!wholeLine) {
    out = std::move(bytes);
    return ClosedRead::Ok;
  }
  std::size_t start = 0;
  const std::size_t before = at > 0 ? bytes.rfind('\n', at - 1) : std::string::npos;
  if (before != std::string::npos) {
    start = before + 1;
  } else if (from > 0) {
    return ClosedRead::LineTooLong;
  }
  std::size_t end = bytes.find('\n', at);
  if (end == std::string::npos) {
    if (from + bytes.size() < fileSize) return ClosedRead::LineTooLong;
    end = bytes.size();
  }
  if (end > start && bytes[end - 1] == '\r') --end;
  out = bytes.substr(start, end - start);
  return ClosedRead::Ok;
}

}  // namespace

void CopyComponent::copyResultText(std::uint32_t documentId, std::uint64_t generation,
                                   const std::u16string& path, const FileIdentity& identity,
                                   std::uint64_t offset, std::uint64_t length, bool wholeLine) {
  const std::u16string label = wholeLine ? u"the line" : u"the match";
  if (!wholeLine && length == 0) return;
  DocumentSession* document = documentId != 0 ? host_.findDocument(documentId) : nullptr;
  if (documentId != 0) {
    // The result was found in an open document: only that document, as it was searched, answers.
    if (document == nullptr || toLowerCopy(document->path()) != toLowerCopy(path) ||
        document->generation() != generation) {
      status_.setStatus(std::u16string(kChangedSinceSearch), true);
      return;
    }
    if (offset + length > document->size()) {
      status_.setStatus(std::u16string(kShorterNow), true);
      return;
    }
    WholeLine line;
    if (const Status read = document->readWholeLine(offset, WholeLineLimits{}, line, nullptr); !read) {
      status_.setStatus(u"Cannot read the line: " + errorText(read.error()), true);
      return;
    }
    std::u16string text;
    if (wholeLine) {
      if (!line.startKnown || !line.endKnown || !line.textIsWholeLine) {
        status_.setStatus(std::u16string(kLineEndsNotFound), true);
        return;
      }
      text = line.text;
    } else {
      // The units of the decoded line whose bytes lie in the match.
      for (std::size_t unit = 0; unit < line.text.size() && unit < line.byteOffsets.size(); ++unit) {
        const std::uint64_t at = line.textStart + line.byteOffsets[unit];
        if (at >= offset && at < offset + length) text.push_back(line.text[unit]);
      }
    }
    ui::copyTextToClipboard(text, label, true, false);
    return;
  }
  // A closed file: only the file that was searched answers.
  const PathObservation now = fileIdentityOf(path);
  if (!now.exists) {
    status_.setStatus(u"The file is no longer there: " + path, true);
    return;
  }
  if (isIdentityKnown(identity) && now.identity != identity) {
    status_.setStatus(std::u16string(kClosedFileChanged), true);
    return;
  }
  std::string bytes;
  Error error;
  switch (readClosedFile(path, offset, length, wholeLine, bytes, error)) {
    case ClosedRead::Ok:
      ui::copyTextToClipboard(utf8ToUtf16(bytes), label, true, false);
      return;
    case ClosedRead::Shorter:
      status_.setStatus(std::u16string(kClosedFileChanged), true);
      return;
    case ClosedRead::LineTooLong:
      status_.setStatus(std::u16string(kClosedLineTooLong), true);
      return;
    case ClosedRead::Failed:
      status_.setStatus(u"Cannot read the file: " + errorText(error), true);
      return;
  }
}

}  // namespace qv::app
