/*
 * Finds the temporary files of unfinished saves by name and deletes those whose process is gone.
 * collectCandidates walks the tree and notes each regular file whose name yields a process id;
 * removeInterruptedSaves then goes through the list, so nothing is deleted while a folder is being
 * read. The counter `looked` is shared by the whole recursion, which makes the entry limit hold
 * for the tree and not for each folder.
 */
#include "core/system/InterruptedSaves.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/system/FileCalls.h"
#include "core/system/FolderEntries.h"
#include "core/system/ProcessIds.h"
#include "core/text/find/CharClass.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// Larger ids do not exist; the bound also keeps the number from overflowing.
constexpr std::uint64_t kMaxProcessIdPrefix = 400'000'000;

struct Candidate {
  std::u16string path;
  std::uint64_t pid = 0;
  std::uint64_t size = 0;
  std::int64_t ageTicks = 0;
};

}  // namespace

// For the target "a.json", the name "a.json.1234-7.tmp" leaves "1234-7" once both ends are cut,
// and the result is 1234.
std::uint64_t interruptedSaveProcess(std::string_view name, std::string_view fileName) {
  if (!name.starts_with(fileName) || name.size() <= fileName.size() || name[fileName.size()] != '.') return 0;
  std::string_view rest = name.substr(fileName.size() + 1);
  if (!rest.ends_with(".tmp")) return 0;
  rest.remove_suffix(4);
  std::uint64_t pid = 0;
  std::size_t i = 0;
  for (; i < rest.size() && isAsciiDigit(rest[i]); ++i) {
    // Tested before the multiplication, so 400,000,000 may still take a digit: the largest result
    // is 4,000,000,009, well within 64 bits.
    if (pid > kMaxProcessIdPrefix) return 0;
    pid = pid * 10 + static_cast<std::uint64_t>(rest[i] - '0');
  }
  if (i == 0 || pid == 0 || i >= rest.size() || rest[i] != '-') return 0;
  const std::string_view counter = rest.substr(i + 1);
  if (counter.empty() || !std::all_of(counter.begin(), counter.end(), [](char c) { return isAsciiDigit(c); }))
    return 0;
  return pid;
}

std::uint64_t interruptedSaveProcess(std::string_view name) {
  if (!name.ends_with(".tmp")) return 0;
  // The last dot before ".tmp" ends the target's name, which may hold dots itself: in
  // "a.json.1234-7.tmp" it is the one at index 6.
  const std::size_t dot = name.substr(0, name.size() - 4).rfind('.');
  if (dot == std::string_view::npos || dot == 0) return 0;
  return interruptedSaveProcess(name, name.substr(0, dot));
}

namespace {

void collectCandidates(std::u16string_view folder, int depth, std::size_t& looked,
                       std::vector<Candidate>& candidates, std::int64_t nowTicks) {
  std::vector<std::u16string> below;
  (void)sys::forEachFolderEntry(
      folder, "removeInterruptedSaves", [&](std::string_view name, const sys::FileFacts& facts) {
        if (facts.isDirectory()) {
          // Subfolders wait until this folder's stream is closed, so the recursion does not hold a
          // descriptor open for each level.
          if (depth < kMaxInterruptedSaveDepth) below.push_back(joinPath(folder, utf8ToUtf16(name)));
        } else if (facts.isRegular()) {
          if (const std::uint64_t pid = interruptedSaveProcess(name)) {
            // The last write, not the birth (which no tool can set back): a save writes until it ends.
            candidates.push_back(
                {joinPath(folder, utf8ToUtf16(name)), pid, facts.size, nowTicks - facts.lastWriteTicks()});
          }
        }
        return ++looked < kMaxInterruptedSaveEntries;
      });
  for (const std::u16string& child : below) {
    if (looked >= kMaxInterruptedSaveEntries) return;
    collectCandidates(child, depth + 1, looked, candidates, nowTicks);
  }
}

}  // namespace

TemporaryItemsOutcome removeInterruptedSaves(std::u16string_view folder, std::int64_t nowTicks,
                                             std::int64_t minAgeTicks) {
  TemporaryItemsOutcome outcome;
  std::vector<Candidate> candidates;
  std::size_t looked = 0;
  collectCandidates(folder, 0, looked, candidates, nowTicks);
  for (const Candidate& candidate : candidates) {
    const bool running = candidate.pid == sys::currentProcessId() || sys::processExists(candidate.pid);
    // The order matters: removal is tried only after the other tests let the file go. A file last
    // written 30 s ago has an age of 300,000,000 ticks and is kept under the default minimum; a
    // minimum of 0 skips the age test.
    if (running || (minAgeTicks > 0 && candidate.ageTicks <= minAgeTicks) ||
        !sys::removeFile(candidate.path, "removeInterruptedSaves")) {
      ++outcome.kept;
      continue;
    }
    ++outcome.removed;
    outcome.bytes += candidate.size;
  }
  return outcome;
}

}  // namespace qv
