#pragma once
// Small helpers shared by the parser tests: a record's fields as (name, value) pairs, and a
// context prepared for a kind from an optional sample.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv::test {

using NameValues = std::vector<std::pair<std::u16string, std::u16string>>;

inline NameValues namesAndValues(const ParsedRecord& record) {
  NameValues out;
  for (const auto& field : record.fields) out.emplace_back(field.name, field.value);
  return out;
}

// Fields "name=value" separated by single spaces, each a slice of `text` (which must outlive them).
inline void addPairs(ParsedRecord& record, const std::u16string& text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = std::min(text.find(u' ', pos), text.size());
    std::size_t eq = text.find(u'=', pos);
    record.addField(text, std::u16string_view(text).substr(pos, eq - pos), static_cast<std::uint32_t>(pos),
                    static_cast<std::uint32_t>(eq), static_cast<std::uint32_t>(eq + 1),
                    static_cast<std::uint32_t>(end));
    pos = end + 1;
  }
  record.parsed = true;
}

inline FormatContext contextFor(FormatKind kind, std::u16string_view sample = {}) {
  return makeFormatContext(kind, sample, {});
}

}  // namespace qv::test
