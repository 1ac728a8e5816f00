#include "formats/record/RecordTimeOf.h"

#include "core/time/TimestampParse.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

RecordTime recordTimeOf(const FormatContext& context, const ParsedRecord& record) {
  const RecordField* field = record.fieldByRole(SemanticRole::Timestamp);
  if (field == nullptr || field->value.empty()) return {};
  RecordTime time = parseTimestamp(field->value);
  if (time.kind == TimeKind::local && (context.kind == kFormatIis || context.kind == kFormatFix)) {
    time.kind = TimeKind::instant;
  }
  return time;
}

}  // namespace qv
