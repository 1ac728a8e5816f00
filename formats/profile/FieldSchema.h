#pragma once
// The field-schema digest of a profile: what the studio, the command line and the AI-client tools
// show so that a user sees at a glance whether two versions offer the same fields.

#include <string>

#include "formats/profile/FormatDefinition.h"

namespace qv {

// Eight lower-case hex digits over the sorted "id:type" texts of every common and record-type field.
std::u16string describeDefinitionFields(const FormatDefinition& definition);

}  // namespace qv
