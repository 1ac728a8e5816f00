#include "formats/extraction/ValueMapping.h"

#include <vector>

#include "formats/extraction/FieldExtractionJson.h"

namespace qv {

Checked<FieldExtraction> readValueMapping(const JsonNode& node, std::u16string_view memberName) {
  // The reader also takes a list; a mapping is one object, and an empty list would give no value at all.
  if (node.kind != JsonKind::Object) return Refusal{std::u16string(memberName) + u": not a value mapping"};
  Checked<std::vector<FieldExtraction>> extractions = readFieldExtractions(node, memberName);
  if (!extractions) return extractions.refusal();
  return std::move(extractions->front());
}

}  // namespace qv
