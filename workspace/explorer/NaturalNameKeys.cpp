#include "workspace/explorer/NaturalNameKeys.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>

#include "core/system/NamedThread.h"
#include "core/text/find/CaseText.h"
#include "core/text/find/NaturalOrder.h"
#include "core/text/utf/Utf.h"
#include "workspace/explorer/AsciiNaturalKeys.h"
#include "workspace/explorer/SortedKeys.h"

namespace qv {

namespace {

// One collator per thread: changing or using one from several threads at once is not safe.
const icu::Collator* nameKeyCollator() {
  thread_local const std::unique_ptr<icu::Collator> collator = newNaturalCollator(naturalOrderLocale());
  return collator.get();
}

// Read once from the collator: the locale does not change while the program runs.
const AsciiNaturalKeys& asciiKeys() {
  static const AsciiNaturalKeys keys = [] {
    const std::unique_ptr<icu::Collator> collator = newNaturalCollator(naturalOrderLocale());
    return collator ? AsciiNaturalKeys(*collator) : AsciiNaturalKeys();
  }();
  return keys;
}

std::u16string_view utf16Of(std::u16string_view name, std::u16string&) {
  return name;
}

std::u16string_view utf16Of(std::string_view name, std::u16string& buffer) {
  buffer = utf8ToUtf16(name);
  return buffer;
}

// Appends the collator's key of `name` to `out`.
void appendCollatedKey(std::string& out, std::u16string_view name) {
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

// Some names with their keys in one block, and their order.
struct KeyRun {
  std::string keys;
  std::vector<std::size_t> ends;     // where each name's key ends in `keys`
  std::vector<std::size_t> indexes;  // each name's index in the list
  std::vector<SortedKey> sorted;

  void add(std::size_t index) {
    ends.push_back(keys.size());
    indexes.push_back(index);
  }

  void sort() { sorted = sortKeys(keys, ends, indexes); }
};

// Collates the names [begin, end) of a list into a sorted run.
template <typename Name>
void collateRun(const std::vector<Name>& names, std::size_t begin, std::size_t end, KeyRun& run) {
  run.keys.reserve((end - begin) * 24);
  run.ends.reserve(end - begin);
  run.indexes.reserve(end - begin);
  std::u16string buffer;
  for (std::size_t i = begin; i < end; ++i) {
    appendCollatedKey(run.keys, utf16Of(names[i], buffer));
    run.add(i);
  }
  run.sort();
}

constexpr std::size_t kNamesPerKeyThread = 8'192;
constexpr std::size_t kMaxKeyThreads = 4;

// Every name collated: large lists are cut into runs whose keys are made and sorted on threads of their
// own, then merged.
template <typename Name>
std::vector<std::size_t> collatedOrderOf(const std::vector<Name>& names) {
  const std::size_t runs = std::clamp<std::size_t>(
      std::min<std::size_t>(names.size() / kNamesPerKeyThread, std::thread::hardware_concurrency()), 1,
      kMaxKeyThreads);
  std::vector<KeyRun> keyRuns(runs);
  std::vector<std::thread> threads;
  for (std::size_t run = 1; run < runs; ++run) {
    threads.push_back(sys::startNamedThread("name-keys", [&names, &keyRun = keyRuns[run], run, runs] {
      collateRun(names, names.size() * run / runs, names.size() * (run + 1) / runs, keyRun);
    }));
  }
  collateRun(names, 0, names.size() / runs, keyRuns[0]);
  for (std::thread& thread : threads) thread.join();

  std::vector<SortedKey> sorted;
  sorted.reserve(names.size());
  for (std::size_t run = 0; run < runs; ++run) {
    const auto middle = static_cast<std::ptrdiff_t>(sorted.size());
    sorted.insert(sorted.end(), keyRuns[run].sorted.begin(), keyRuns[run].sorted.end());
    std::inplace_merge(sorted.begin(), sorted.begin() + middle, sorted.end(), keyBefore);
  }
  std::vector<std::size_t> order;
  order.reserve(sorted.size());
  for (const SortedKey& item : sorted) order.push_back(item.index);
  return order;
}

// Above one collated name in this many, collating every name costs less than placing each collated
// one among the others.
constexpr std::size_t kNamesPerPlacedName = 16;

// Places the collated names among the sorted ASCII ones: each goes after the names the collator puts
// before it, and after its equals that come first in the list, as a stable sort would.
template <typename Name>
std::vector<std::size_t> placeCollated(const std::vector<Name>& names, const KeyRun& ascii,
                                       const KeyRun& collated) {
  const icu::Collator& collator = *nameKeyCollator();
  std::u16string fastBuffer;
  std::u16string slowBuffer;
  std::vector<std::size_t> order;
  order.reserve(names.size());
  auto from = ascii.sorted.begin();
  for (const SortedKey& placed : collated.sorted) {
    const std::u16string_view placedName = utf16Of(names[placed.index], slowBuffer);
    const auto to = std::partition_point(from, ascii.sorted.end(), [&](const SortedKey& other) {
      const std::u16string_view otherName = utf16Of(names[other.index], fastBuffer);
      UErrorCode status = U_ZERO_ERROR;
      const UCollationResult result =
          collator.compare(otherName.data(), static_cast<int32_t>(otherName.size()), placedName.data(),
                           static_cast<int32_t>(placedName.size()), status);
      return result == UCOL_LESS || (result == UCOL_EQUAL && other.index < placed.index);
    });
    for (; from != to; ++from) order.push_back(from->index);
    order.push_back(placed.index);
  }
  for (; from != ascii.sorted.end(); ++from) order.push_back(from->index);
  return order;
}

template <typename Name>
std::vector<std::size_t> orderOf(const std::vector<Name>& names) {
  const AsciiNaturalKeys& keys = asciiKeys();
  if (!keys.usable() || nameKeyCollator() == nullptr) return collatedOrderOf(names);
  KeyRun ascii;
  std::size_t room = 0;
  for (const Name& name : names) room += AsciiNaturalKeys::maxKeyLength(name.size());
  ascii.keys.resize(room);
  ascii.ends.reserve(names.size());
  ascii.indexes.reserve(names.size());
  std::size_t used = 0;
  std::vector<std::size_t> others;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::size_t length = keys.write(ascii.keys.data() + used, names[i]);
    if (length != std::string::npos) {
      used += length;
      ascii.ends.push_back(used);
      ascii.indexes.push_back(i);
      continue;
    }
    others.push_back(i);
    if (others.size() * kNamesPerPlacedName > names.size()) return collatedOrderOf(names);
  }
  ascii.keys.resize(used);
  ascii.sort();
  KeyRun collated;
  std::u16string buffer;
  for (const std::size_t index : others) {
    appendCollatedKey(collated.keys, utf16Of(names[index], buffer));
    collated.add(index);
  }
  collated.sort();
  return placeCollated(names, ascii, collated);
}

}  // namespace

std::string naturalNameKey(std::u16string_view name) {
  std::string key;
  appendCollatedKey(key, name);
  return key;
}

std::vector<std::size_t> naturalOrderOf(const std::vector<std::u16string_view>& names) {
  return orderOf(names);
}

std::vector<std::size_t> naturalOrderOf(const std::vector<std::string_view>& utf8Names) {
  return orderOf(utf8Names);
}

}  // namespace qv
