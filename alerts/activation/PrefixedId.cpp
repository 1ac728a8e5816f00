/*
 * Makes an id from two random draws and checks ids by their shape alone.
 */
#include "alerts/activation/PrefixedId.h"

#include <algorithm>
#include <random>

#include "core/base/Format.h"

namespace qv {

std::u16string newPrefixedId(char16_t letter) {
  std::random_device random;
  const std::uint64_t high = random();
  const std::uint64_t low = static_cast<std::uint32_t>(random());
  return std::u16string(1, letter) + format(u"{:016x}", (high << 32) | low);
}

bool isPrefixedId(std::u16string_view id, char16_t letter) {
  // The length is tested first, so front() is never called on an empty view.
  return id.size() == 17 && id.front() == letter && std::all_of(id.begin() + 1, id.end(), [](char16_t c) {
           return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
         });
}

}  // namespace qv
