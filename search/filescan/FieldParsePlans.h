#pragma once
// Which columns of a delimited line a file scan parses: plan 0 the fields its conditions read, plan 1
// those and the record time's. A selection that is off parses every field: any other format kind, a
// name that is neither a column nor a role, or a condition that reads the parsed record other than by
// a field name.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/profile/ColumnSelection.h"

namespace qv {
class CompiledPredicate;
class SessionAnalysis;
struct FormatContext;
}  // namespace qv

namespace qv::scan {

struct FieldParsePlans {
  ColumnSelection conditions;
  ColumnSelection timed;
  // Of an application log whose conditions read head fields alone, by name: those fields (see
  // headFieldBit), which a record's first line with a known head needs alone; 0 otherwise.
  std::uint32_t headFields = 0;
};

// The columns a delimited format must split for the fields `names` (and the record time's, when
// `needsTimestamp`); off for any other format, or when a name is neither a column nor a role.
ColumnSelection projectColumns(const FormatContext& format, const std::vector<std::u16string>& names,
                               bool needsTimestamp);

// `analysis`, when given, adds the fields its keys and number read.
FieldParsePlans makeFieldParsePlans(const CompiledPredicate* predicate, const FormatContext& format,
                                    const SessionAnalysis* analysis = nullptr);

}  // namespace qv::scan
