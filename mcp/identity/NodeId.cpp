/*
 * Loads the node id from its file and falls back to a fresh one, with care for other processes
 * using the same file. Reading sorts the file into one of four states, and loadNodeId acts on that
 * state: it takes the id, leaves the file alone, creates it or replaces it. Where another process
 * may have written in between, the file is read again and its id wins, so that all of them end up
 * with the same one.
 */
#include "mcp/identity/NodeId.h"

#include <chrono>
#include <thread>

#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/ids/Identifier.h"

namespace qv {

namespace {

constexpr std::uint64_t kMaxNodeIdBytes = 4096;

// Unreadable and Damaged are kept apart because only a file whose content was seen to be bad may
// be replaced; an unreadable one may still hold a good id.
enum class FileState { Read, Missing, Unreadable, Damaged };

struct FileRead {
  FileState state = FileState::Missing;
  std::u16string id;
};

// Another process may be writing it: busy states are waited out for about half a second.
FileRead readNodeIdFile(std::u16string_view path) {
  // Six waits of 10, 20, 40, 80, 160 and 200 ms make 510 ms in all, and the seventh busy read
  // gives up. Errors other than busy end the loop at once.
  std::chrono::milliseconds wait(10);
  for (int attempt = 0;; ++attempt) {
    auto bytes = readFileBytes(path, kMaxNodeIdBytes);
    if (bytes) {
      if (auto id = cleanNodeId(*bytes)) return {FileState::Read, std::move(*id)};
      return {FileState::Damaged, {}};
    }
    const ErrorKind kind = bytes.error().kind;
    if (kind == ErrorKind::NotFound) return {FileState::Missing, {}};
    const bool busy = kind == ErrorKind::AccessDenied || kind == ErrorKind::SharingViolation;
    if (!busy || attempt == 6) return {FileState::Unreadable, {}};
    std::this_thread::sleep_for(wait);
    wait = std::min(wait * 2, std::chrono::milliseconds(200));
  }
}

std::u16string freshId() {
  auto id = newRandomId();
  // Without a random source the id still has to tell this run apart: the clock stands in.
  if (!id) {
    const auto now = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    std::u16string fallback;
    // Makes the 32 digits that cleanNodeId asks for. The clock has only 64 bits and a shift by 64
    // or more is undefined, so the first 16 digits are plain zeros; a clock value of 0x1A2B would
    // give 28 zeros and "1a2b".
    for (int shift = 124; shift >= 0; shift -= 4) {
      const unsigned digit = shift < 64 ? static_cast<unsigned>(now >> shift) & 0xF : 0;
      fallback.push_back(static_cast<char16_t>(digit < 10 ? u'0' + digit : u'a' + digit - 10));
    }
    return fallback;
  }
  return *id;
}

}  // namespace

std::optional<std::u16string> cleanNodeId(std::string_view bytes) {
  bytes = bytes.substr(0, kMaxNodeIdBytes);
  std::u16string id;
  for (const char c : bytes) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    const bool digit = c >= '0' && c <= '9';
    const bool lower = c >= 'a' && c <= 'f';
    const bool upper = c >= 'A' && c <= 'F';
    if (!digit && !lower && !upper) return std::nullopt;
    id.push_back(static_cast<char16_t>(upper ? c - 'A' + 'a' : c));
    // Stops at the 33rd digit; the check after the loop catches ids that are too short.
    if (id.size() > 32) return std::nullopt;
  }
  if (id.size() != 32) return std::nullopt;
  return id;
}

NodeIdLoad loadNodeId(std::u16string_view path, bool mayWrite) {
  const FileRead read = readNodeIdFile(path);
  if (read.state == FileState::Read) return {read.id, true, false, {}};
  NodeIdLoad result{freshId(), false, false, {}};
  const std::u16string where(path);
  if (read.state == FileState::Unreadable) {
    result.message =
        u"The node id file could not be read (" + where +
        u", in use by another program): AI clients see a node id for this run only - it is not replaced.";
    return result;
  }
  if (!mayWrite) {
    result.message = u"Safe mode: the node id is not saved - AI clients see a node id for this run only.";
    return result;
  }
  if (read.state == FileState::Missing) {
    // Creating must not overwrite: if another process made the file since the read above, its id
    // is taken and the fresh one is discarded.
    bool alreadyExists = false;
    if (writeNewTextFile(path, result.id, alreadyExists)) {
      result.inDataFolder = true;
      result.madeNow = true;
      return result;
    }
    if (alreadyExists) {
      const FileRead other = readNodeIdFile(path);
      if (other.state == FileState::Read) return {other.id, true, false, {}};
    }
    result.message = u"The node id could not be kept in the data folder (" + where +
                     u"): AI clients see a new one each time Varnek starts.";
    return result;
  }
  std::string content;
  // Hex digits keep their value when narrowed to a byte, and the line end added below is white
  // space that cleanNodeId skips.
  for (const char16_t unit : result.id) content.push_back(static_cast<char>(unit));
  content += "\r\n";
  if (writeFileAtomic(path, content)) {
    // Another process may have replaced the damaged file too, so what the file holds now counts;
    // if it cannot be read back, the id just written is kept.
    const FileRead back = readNodeIdFile(path);
    if (back.state == FileState::Read) result.id = back.id;
    result.inDataFolder = true;
    result.madeNow = true;
    result.message = u"The node id file was damaged (" + where +
                     u"): Varnek made a new node id - AI clients see this Varnek as a new node.";
    return result;
  }
  result.message = u"The node id file is damaged and could not be replaced (" + where +
                   u"): AI clients see a new node id each time Varnek starts.";
  return result;
}

}  // namespace qv
