#pragma once
// Small helpers shared by the parser tests: a record's fields as (name, value) pairs, and a
// context prepared for a kind from an optional sample.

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

inline FormatContext contextFor(FormatKind kind, std::u16string_view sample = {}) {
  return makeFormatContext(kind, sample, {});
}

}  // namespace qv::test
