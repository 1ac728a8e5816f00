#include "formats/record/RecordTimeOf.h"

#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

RecordTime recordTimeOf(const FormatContext& context, const ParsedRecord& record) {
  const RecordField* field = record.fieldByRole(SemanticRole::Timestamp);
  if (field == nullptr || field->value.empty()) return {};
  // The context reads year-less times against its reference date.
  RecordTime time = context.readTime(field->value);
  // IIS and FIX write UTC without saying so.
  if (time.kind == TimeKind::local && (context.kind == kFormatIis || context.kind == kFormatFix)) {
    time.kind = TimeKind::instant;
  }
  return time;
}

RecordTime parseRecordWithTime(const FormatContext& context, std::u16string_view text, ParsedRecord& record) {
  context.parseLine(text, record);
  return recordTimeOf(context, record);
}

}  // namespace qv
