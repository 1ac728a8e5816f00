// Copy Match and Copy Line of Search Results: the text is read from the source as it is now, never from
// what the search kept, so that a cut preview still copies the whole line. An open document answers
// from its own reader while it shows what was searched; a closed file is read where it lies, when it is
// still the file that was searched.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/frame/CMainFrame.h"
#include "core/base/Error.h"
#include "core/text/CaseText.h"
#include "core/text/Utf.h"
#include "documents/caretline/WholeLine.h"
#include "documents/session/DocumentSession.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/file/FileIdentity.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::u16string_view kChangedSinceSearch =
    u"The file has changed since the search (closed or reloaded) - search again.";
// How far a closed file is read around the match for its line, each way.
constexpr std::uint64_t kLineReach = 1u << 20;

// The line of a closed file that holds [offset, offset + length), or the match itself; empty when
// the file cannot be read there.
std::optional<std::string> readClosedFile(const std::u16string& path, std::uint64_t offset,
                                          std::uint64_t length, bool wholeLine) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  if (!file) return std::nullopt;
  const std::uint64_t from = wholeLine ? offset - std::min(offset, kLineReach) : offset;
  const std::uint64_t size = wholeLine ? (offset - from) + length + kLineReach : length;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  file.seekg(static_cast<std::streamoff>(from));
  if (!file) return std::nullopt;
  file.read(bytes.data(), static_cast<std::streamsize>(size));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  const std::size_t at = static_cast<std::size_t>(offset - from);
  if (at > bytes.size()) return std::nullopt;
  if (!wholeLine) return bytes;
  std::size_t start = 0;
  if (at > 0) {
    const std::size_t before = bytes.rfind('\n', at - 1);
    start = before == std::string::npos ? 0 : before + 1;
  }
  std::size_t end = bytes.find('\n', at);
  if (end == std::string::npos) end = bytes.size();
  if (end > start && bytes[end - 1] == '\r') --end;
  return bytes.substr(start, end - start);
}

}  // namespace

void CMainFrame::copyResultFromFile(std::uint32_t documentId, std::uint64_t generation,
                                    const std::u16string& path, const FileIdentity& identity,
                                    std::uint64_t offset, std::uint64_t length, bool wholeLine) {
  const std::u16string label = wholeLine ? u"the line" : u"the match";
  if (!wholeLine && length == 0) return;
  DocumentSession* document = documentId != 0 && workspace_ ? workspace_->findEntryById(documentId) : nullptr;
  if (document != nullptr && toLowerCopy(document->path()) == toLowerCopy(path)) {
    if (document->generation() != generation) {
      setStatus(std::u16string(kChangedSinceSearch), true);
      return;
    }
    WholeLine line;
    if (const Status read = document->readWholeLine(offset, WholeLineLimits{}, line, nullptr); !read) {
      setStatus(u"Not copied: " + errorText(read.error()), true);
      return;
    }
    std::u16string text;
    if (wholeLine) {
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
  if (!now.exists || (isIdentityKnown(identity) && now.identity != identity)) {
    setStatus(std::u16string(kChangedSinceSearch), true);
    return;
  }
  const std::optional<std::string> bytes = readClosedFile(path, offset, length, wholeLine);
  if (!bytes) {
    setStatus(u"Not copied: the file cannot be read at the result's place", true);
    return;
  }
  ui::copyTextToClipboard(utf8ToUtf16(*bytes), label, true, false);
}

}  // namespace qv::app
