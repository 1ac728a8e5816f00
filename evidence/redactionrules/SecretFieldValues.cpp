#include "evidence/redactionrules/SecretFieldValues.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ai/redaction/RedactionSet.h"
#include "ai/redaction/SecretNames.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/families/AppLogFamily.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

namespace {

bool namesSecret(const RecordField& field, RedactionSet& redactor) {
  return redactor.namesSecretField(field.name) ||
         (!field.alias.empty() && redactor.namesSecretField(field.alias));
}

// A value a rule of the set replaced already; a log's own "[REDACTED:" text is no marker.
bool isMarkerOf(const RedactionSet& redactor, std::u16string_view value) {
  if (value == kUncheckedLineMarker) return true;
  return std::any_of(redactor.rules.begin(), redactor.rules.end(),
                     [value](const RedactionRule& rule) { return redactionMarker(rule) == value; });
}

}  // namespace

bool mayNameSecretFields(const FormatContext& format, RedactionSet& redactor) {
  if (format.kind != kFormatAppLog) return true;
  const auto names = appLogFieldNames();
  return std::any_of(names.begin(), names.end(),
                     [&](std::u16string_view name) { return redactor.namesSecretField(name); });
}

std::size_t redactSecretFieldValues(std::u16string& text, const FormatContext& format,
                                    RedactionSet& redactor) {
  // One record's fields at a time on each thread: its storage is reused, not made for every record.
  thread_local ParsedRecord parsed;
  if (!format.parseLine(text, parsed) || parsed.fields.empty()) return 0;
  std::vector<std::pair<std::size_t, std::size_t>> values;
  bool header = true;
  bool unplaced = false;
  for (const RecordField& field : parsed.fields) {
    if (field.value != field.name) header = false;
    if (!namesSecret(field, redactor) || field.value.empty() || field.value == u"-" ||
        isMarkerOf(redactor, field.value))
      continue;
    if (field.valueEnd > field.valueBegin) {
      values.emplace_back(field.valueBegin, std::min<std::size_t>(field.valueEnd, text.size()));
    } else if (const std::size_t at = text.find(field.value); at != std::u16string::npos) {
      // A value the parser copied (unquoted, unescaped): found where it stands in the text.
      values.emplace_back(at, at + field.value.size());
    } else {
      unplaced = true;
    }
  }
  if (header) return 0;
  if (unplaced) {
    // Its text stands in the record in another form: nothing of the record is written.
    text.assign(kUncheckedLineMarker);
    return 1;
  }
  return redactor.redactNamedValues(text, values);
}

}  // namespace qv
