#include "formats/extraction/ValueMapping.h"

#include <vector>

#include "formats/extraction/FieldExtractionJson.h"

namespace qv {

Checked<FieldExtraction> readValueMapping(const JsonNode& node, std::u16string_view memberName) {
  std::vector<FieldExtraction> extractions;
  std::u16string readerMessage;
  // The reader also takes a list; a mapping is one object, and an empty list would give no value at all.
  if (node.kind == JsonKind::Object && readFieldExtractions(node, memberName, extractions, readerMessage) &&
      extractions.size() == 1) {
    return std::move(extractions.front());
  }
  return Refusal{readerMessage.empty() ? std::u16string(memberName) + u": not a value mapping"
                                       : readerMessage};
}

}  // namespace qv
