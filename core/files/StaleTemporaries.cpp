#include "core/files/StaleTemporaries.h"

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/system/FileCalls.h"
#include "core/system/FileFacts.h"
#include "core/system/FolderEntries.h"
#include "core/system/ProcessIds.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"

namespace qv {

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kMaxNumberDigits = 19;  // still fits 64 bits
constexpr std::size_t kMaxRememberedSweeps = 4096;

// Reads a run of 1 to 19 decimal digits from the front of `text`.
bool takeNumber(std::string_view& text, std::uint64_t& value) {
  std::size_t digits = 0;
  value = 0;
  while (digits < text.size() && digits < kMaxNumberDigits && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + static_cast<std::uint64_t>(text[digits] - '0');
    ++digits;
  }
  if (digits == 0) return false;
  text.remove_prefix(digits);
  return true;
}

std::int64_t nowTicks() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds);
  return ticksFromUnixTime(seconds.count(), nanoseconds.count());
}

std::pair<std::u16string_view, std::u16string_view> splitFolderAndName(std::u16string_view target) {
  const std::size_t slash = target.rfind(u'/');
  if (slash == std::u16string_view::npos) return {u".", target};
  return {slash == 0 ? std::u16string_view(u"/") : target.substr(0, slash), target.substr(slash + 1)};
}

}  // namespace

bool isTemporaryNameOf(std::string_view name, std::string_view targetName, std::uint64_t& pid) {
  if (targetName.empty() || !name.starts_with(targetName)) return false;
  name.remove_prefix(targetName.size());
  if (!name.starts_with('.')) return false;
  name.remove_prefix(1);
  std::uint64_t counter = 0;
  if (!takeNumber(name, pid) || !name.starts_with('-')) return false;
  name.remove_prefix(1);
  return takeNumber(name, counter) && name == kTemporarySuffix;
}

std::size_t removeStaleTemporaries(std::u16string_view target, std::int64_t nowTicks) {
  // Named, not structured bindings: the lambda below captures the folder.
  const auto parts = splitFolderAndName(target);
  const auto& folder = parts.first;
  const std::string targetBytes = utf16ToUtf8(parts.second);
  const std::int64_t oldest = nowTicks - kStaleTemporaryAgeSeconds * kTicksPerSecond;
  std::size_t removed = 0;
  (void)sys::forEachFolderEntry(
      folder, "removeStaleTemporaries", [&](std::string_view name, const sys::FileFacts& facts) {
        std::uint64_t pid = 0;
        if (!facts.isRegular() || !isTemporaryNameOf(name, targetBytes, pid)) return true;
        if (facts.lastWriteTicks() >= oldest || sys::processExists(pid)) return true;
        // unlink removes a name, never what a link there points to, should one replace the file meanwhile.
        if (sys::removeFile(joinPath(folder, utf8ToUtf16(name)), "removeStaleTemporaries")) ++removed;
        return true;
      });
  return removed;
}

void sweepStaleTemporaries(std::u16string_view target) {
  static std::mutex mutex;
  static std::unordered_map<std::u16string, std::int64_t> lastSweep;
  const std::int64_t now = nowTicks();
  {
    std::lock_guard lock(mutex);
    if (lastSweep.size() >= kMaxRememberedSweeps) lastSweep.clear();  // at worst a folder is listed again
    auto [entry, added] = lastSweep.try_emplace(std::u16string(target), now);
    if (!added) {
      if (now - entry->second < kStaleTemporaryAgeSeconds * kTicksPerSecond) return;
      entry->second = now;
    }
  }
  removeStaleTemporaries(target, now);
}

}  // namespace qv
