#include "sources/file/SlowIo.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "sources/file/PathHelpers.h"

namespace qv {

namespace {

constexpr std::int64_t kMinDelayMs = 1;
constexpr std::int64_t kMaxDelayMs = 60'000;

struct SlowIoSetting {
  std::mutex mutex;
  std::condition_variable changed;
  std::u16string folder;
  std::int64_t delayMs = 0;
  std::uint64_t generation = 0;
};

SlowIoSetting& setting() {
  static SlowIoSetting instance;
  return instance;
}

// The number is read up to its first non-digit ("500ms" is 500); no leading digit reads as 0.
std::optional<std::int64_t> parseDelay(std::u16string_view digits) {
  std::int64_t value = 0;
  for (char16_t unit : digits) {
    if (unit < u'0' || unit > u'9') break;
    value = value * 10 + (unit - u'0');
    if (value > kMaxDelayMs) return std::nullopt;  // also keeps long digit runs from overflowing
  }
  if (value < kMinDelayMs) return std::nullopt;
  return value;
}

}  // namespace

void setSlowIoSimulation(std::u16string_view folder, std::int64_t delayMs) {
  std::u16string stored(folder);
  if (!stored.empty() && stored.back() != u'/') stored.push_back(u'/');
  SlowIoSetting& s = setting();
  {
    std::lock_guard lock(s.mutex);
    s.folder = std::move(stored);
    s.delayMs = delayMs;
    ++s.generation;
  }
  s.changed.notify_all();
}

bool isUnderSlowIoFolder(std::u16string_view path) {
  SlowIoSetting& s = setting();
  std::lock_guard lock(s.mutex);
  return !s.folder.empty() && s.folder.size() < path.size() && path.starts_with(s.folder);
}

void applySlowIoDelay() {
  SlowIoSetting& s = setting();
  std::unique_lock lock(s.mutex);
  const std::uint64_t generation = s.generation;
  if (s.delayMs <= 0) return;
  // A new setting ends the waits begun under the old one, so that a hang can be lifted at once.
  s.changed.wait_for(lock, std::chrono::milliseconds(s.delayMs), [&] { return s.generation != generation; });
}

std::optional<SlowIoOption> parseSlowIoOption(std::u16string_view value) {
  std::size_t colon = value.find(u':');
  if (colon == std::u16string_view::npos) return std::nullopt;
  auto delay = parseDelay(value.substr(0, colon));
  std::u16string_view folder = value.substr(colon + 1);
  if (!delay || folder.empty()) return std::nullopt;
  return SlowIoOption{*delay, fullPathName(folder)};
}

}  // namespace qv
