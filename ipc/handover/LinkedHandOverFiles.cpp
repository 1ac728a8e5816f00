/*
 * Names, reads and clears the JSON files that carry a request to a new linked window. Reading
 * opens the file, removes its name and from then on works on the open handle alone. The sweep for
 * old files picks them by name and age and adds its results to the caller's totals.
 */
#include "ipc/handover/LinkedHandOverFiles.h"

#include <fcntl.h>

#include <algorithm>
#include <vector>

#include "core/files/FolderListing.h"
#include "core/system/FileCalls.h"
#include "core/system/FileFacts.h"
#include "core/system/FolderEntries.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "ipc/handover/LinkedRequestText.h"
#include "ipc/leftovers/ProcessLeftovers.h"
#include "ipc/runtime/RuntimeFolder.h"

namespace qv {
namespace {

constexpr std::u16string_view kPrefix = u"Varnek-linked-";
// Has to match the names that linkedHandOverPath builds, or the sweep would pass over them.
constexpr std::u16string_view kPattern = u"Varnek-linked-*.json";
constexpr std::size_t kMaxExaminedEntries = 4096;

}  // namespace

Result<std::u16string> linkedHandOverPath(std::u16string_view instanceId) {
  auto folder = ipcRuntimeFolder();
  if (!folder) return folder.error();
  return joinPath(*folder, std::u16string(kPrefix) + std::u16string(instanceId) + u".json");
}

Checked<LinkedGroupRequest> readLinkedRequest(std::u16string_view path) {
  const Refusal unreadable{u"the request of the main window could not be read"};
  // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps it from waiting on a
  // FIFO that has no writer; the regular-file test below then turns the FIFO away.
  auto file = sys::openFile(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0, "linked request: open");
  if (!file) return unreadable;
  // Gone as soon as it is open, whatever it holds: a request is read once.
  (void)sys::removeFile(path, "linked request: open");
  auto facts = sys::factsOfHandle(file->get(), "linked request: open");
  if (!facts || !facts->isRegular()) return unreadable;
  // Tested before the buffer is allocated, so the size of the file cannot demand more memory than
  // the limit.
  if (facts->size > kMaxLinkedRequestBytes) return Refusal{u"the request of the main window is too large"};
  std::string bytes(facts->size, '\0');
  auto read = sys::readFullyAt(file->get(), bytes.data(), bytes.size(), 0, "linked request: read");
  if (!read || *read != bytes.size()) return unreadable;
  auto request = readLinkedGroupRequest(bytes);
  if (!request) return request.refusal();
  return std::move(*request);
}

void removeStaleLinkedRequests(std::u16string_view folder, std::int64_t nowTicks, LeftoverTotals& totals) {
  if (folder.empty()) return;
  struct Stale {
    std::u16string path;
    std::uint64_t size;
  };
  // Paths are gathered first and deleted after the walk, so the folder does not change while it is
  // being listed.
  std::vector<Stale> stale;
  std::size_t examined = 0;
  (void)sys::forEachFolderEntry(
      folder, "removeStaleLinkedRequests", [&](std::string_view name, const sys::FileFacts& facts) {
        if (++examined > kMaxExaminedEntries) return false;
        const std::u16string wide = utf8ToUtf16(name);
        if (!facts.isRegular() || !matchesWildcard(wide, kPattern)) return true;
        // A missing creation time counts as 0 and leaves the decision to the last write. Taking
        // the later time keeps a file with an old write time that was created here an hour ago.
        const std::int64_t newest = std::max(facts.lastWriteTicks(), facts.creationTicks().value_or(0));
        if (nowTicks - newest > kTicksPerDay) stale.push_back({joinPath(folder, wide), facts.size});
        return true;
      });
  for (const Stale& file : stale) {
    if (deleteFileByHandle(file.path)) {
      ++totals.files;
      totals.bytes += file.size;
    } else {
      ++totals.failures;
    }
  }
}

}  // namespace qv
