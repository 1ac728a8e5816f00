#pragma once
// What a definition's fields and file extensions amount to, as the command line, the Format Studio and
// the AI clients' format tools report them.

#include <string>
#include <vector>

#include "formats/profile/FormatDefinition.h"

namespace qv {

// The distinct field ids: the common fields in order, then each record type's; a repeated id is skipped.
std::vector<std::u16string> definitionFieldIds(const FormatDefinition& definition);

// Every non-empty file-match extension, each followed by ";".
std::u16string definitionExtensionsText(const FormatDefinition& definition);

// The field-schema digest: eight lower-case hexadecimal digits over the sorted "id:type" pairs.
std::u16string describeDefinitionFields(const FormatDefinition& definition);

}  // namespace qv
