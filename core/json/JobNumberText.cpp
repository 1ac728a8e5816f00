/*
 * Writes job number 7 as "7", or as "alpha-7" for node name "alpha".
 */
#include "core/json/JobNumberText.h"

#include "core/base/Format.h"

namespace qv {

std::u16string jobNumberText(std::u16string_view nodeName, std::uint64_t number) {
  if (nodeName.empty()) return format(u"{}", number);
  return format(u"{}-{}", nodeName, number);
}

}  // namespace qv
