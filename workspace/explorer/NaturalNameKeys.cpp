#include "workspace/explorer/NaturalNameKeys.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>
#include <numeric>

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

}  // namespace

std::string naturalNameKey(std::u16string_view name) {
  const icu::Collator* collator = nameKeyCollator();
  if (collator == nullptr) {
    // No collation data: lower-cased UTF-16 units, big-endian, still a total order.
    std::string key;
    for (const char16_t unit : toLowerCopy(name)) {
      key.push_back(static_cast<char>(unit >> 8));
      key.push_back(static_cast<char>(unit & 0xFF));
    }
    return key;
  }
  const icu::UnicodeString text(false, name.data(), static_cast<int32_t>(name.size()));
  std::string key(static_cast<std::size_t>(name.size() * 2 + 16), '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(key.data());
  int32_t length = collator->getSortKey(text, bytes, static_cast<int32_t>(key.size()));
  if (length > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<std::size_t>(length));
    length = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), length);
  }
  // The key ends with a zero byte that would only add a byte to every comparison.
  key.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
  return key;
}

std::vector<std::size_t> naturalOrderOf(const std::vector<std::u16string_view>& names) {
  std::vector<std::string> keys;
  keys.reserve(names.size());
  for (const std::u16string_view name : names) keys.push_back(naturalNameKey(name));
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return order;
}

}  // namespace qv
