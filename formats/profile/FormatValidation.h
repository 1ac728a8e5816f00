#pragma once
// Whole-definition checks of a format profile: ids, framing limits, references between members.
// Patterns themselves are checked when the profile is compiled.

#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "formats/profile/FormatDefinition.h"
#include "formats/profile/FormatDiagnostic.h"

namespace qv {

// Every check runs on every definition; the same definition always gives the same list.
FormatDiagnostics validateFormatDefinition(const FormatDefinition& definition);

// The field id, enum values and `when` condition of one field.
void validateFieldDefinitions(FormatDiagnostics& list, const FieldDefinition& field);

// Whether the delimited settings are sound, or why not.
Checked<void> checkDelimitedFraming(char16_t delimiter, char16_t quote, EscapeMode escape);

}  // namespace qv
