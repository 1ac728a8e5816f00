#include "workspace/explorer/NaturalNameKeys.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>

#include "core/text/CaseText.h"

namespace qv {

namespace {

// The same collation as qv::naturalLess: root order for a C or POSIX locale, secondary strength,
// numeric collation.
const icu::Collator* nameKeyCollator() {
  thread_local std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX") locale = icu::Locale::getRoot();
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !made) return std::unique_ptr<icu::Collator>();
    made->setStrength(icu::Collator::SECONDARY);
    made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
    return made;
  }();
  return collator.get();
}

// Appends the key of `name` to `out`.
void appendNaturalNameKey(std::string& out, std::u16string_view name) {
  const icu::Collator* collator = nameKeyCollator();
  if (collator == nullptr) {
    // No collation data: lower-cased UTF-16 units, big-endian, still a total order.
    for (const char16_t unit : toLowerCopy(name)) {
      out.push_back(static_cast<char>(unit >> 8));
      out.push_back(static_cast<char>(unit & 0xFF));
    }
    return;
  }
  const icu::UnicodeString text(false, name.data(), static_cast<int32_t>(name.size()));
  const std::size_t start = out.size();
  std::size_t room = name.size() * 2 + 16;
  for (;;) {
    out.resize(start + room);
    const int32_t length = collator->getSortKey(text, reinterpret_cast<uint8_t*>(out.data() + start),
                                                static_cast<int32_t>(room));
    if (length <= static_cast<int32_t>(room)) {
      // The key ends with a zero byte that would only add a byte to every comparison.
      out.resize(start + (length > 0 ? static_cast<std::size_t>(length - 1) : 0));
      return;
    }
    room = static_cast<std::size_t>(length);
  }
}

// The first sixteen bytes of a key, big-endian and padded with zero bytes: comparing them decides most
// pairs without touching the keys.
struct KeyHead {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
};

KeyHead headOf(std::string_view key) {
  KeyHead head;
  for (std::size_t i = 0; i < 16 && i < key.size(); ++i) {
    const std::uint64_t byte = static_cast<unsigned char>(key[i]);
    if (i < 8) {
      head.high |= byte << (8 * (7 - i));
    } else {
      head.low |= byte << (8 * (15 - i));
    }
  }
  return head;
}

// One name's place in the sort: the head of its key, the whole key and its index in the list.
struct SortedName {
  KeyHead head;
  std::string_view key;
  std::size_t index = 0;
};

// Equal heads fall back to the whole keys, equal keys to the index: the order of a stable sort.
bool sortedBefore(const SortedName& a, const SortedName& b) {
  if (a.head.high != b.head.high) return a.head.high < b.head.high;
  if (a.head.low != b.head.low) return a.head.low < b.head.low;
  const int compared = a.key.compare(b.key);
  if (compared != 0) return compared < 0;
  return a.index < b.index;
}

constexpr std::size_t kNamesPerKeyThread = 8'192;
constexpr std::size_t kMaxKeyThreads = 4;

// The names [begin, end) of a list, their keys in one block and sorted.
struct KeyRun {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string keys;
  std::vector<SortedName> sorted;

  void sort(const std::vector<std::u16string_view>& names) {
    keys.reserve((end - begin) * 24);
    std::vector<std::size_t> ends;
    ends.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
      appendNaturalNameKey(keys, names[i]);
      ends.push_back(keys.size());
    }
    sorted.reserve(end - begin);
    std::size_t from = 0;
    for (std::size_t i = begin; i < end; ++i) {
      const std::string_view key = std::string_view(keys).substr(from, ends[i - begin] - from);
      sorted.push_back({headOf(key), key, i});
      from = ends[i - begin];
    }
    std::sort(sorted.begin(), sorted.end(), sortedBefore);
  }
};

}  // namespace

std::string naturalNameKey(std::u16string_view name) {
  std::string key;
  appendNaturalNameKey(key, name);
  return key;
}

std::vector<std::size_t> naturalOrderOf(const std::vector<std::u16string_view>& names) {
  // Collating is most of the time of sorting a large folder: large lists are cut into runs whose keys
  // are made and sorted on threads of their own, then merged.
  const std::size_t runs = std::clamp<std::size_t>(
      std::min<std::size_t>(names.size() / kNamesPerKeyThread, std::thread::hardware_concurrency()), 1,
      kMaxKeyThreads);
  std::vector<KeyRun> keyRuns(runs);
  std::vector<std::thread> threads;
  for (std::size_t run = 0; run < runs; ++run) {
    keyRuns[run].begin = names.size() * run / runs;
    keyRuns[run].end = names.size() * (run + 1) / runs;
    if (run > 0) threads.emplace_back([&names, &keyRun = keyRuns[run]] { keyRun.sort(names); });
  }
  keyRuns[0].sort(names);
  for (std::thread& thread : threads) thread.join();

  std::vector<SortedName> sorted;
  sorted.reserve(names.size());
  for (std::size_t run = 0; run < runs; ++run) {
    const auto middle = static_cast<std::ptrdiff_t>(sorted.size());
    sorted.insert(sorted.end(), keyRuns[run].sorted.begin(), keyRuns[run].sorted.end());
    std::inplace_merge(sorted.begin(), sorted.begin() + middle, sorted.end(), sortedBefore);
  }
  std::vector<std::size_t> order;
  order.reserve(sorted.size());
  for (const SortedName& item : sorted) order.push_back(item.index);
  return order;
}

}  // namespace qv
