/*
 * Checks the envelope of a parsed rule file and returns a pointer to its rule array inside the
 * parsed tree. The checks run in order and the first to fail ends the call with its refusal. The
 * rules themselves are not looked at, only counted.
 */
#include "core/json/JsonRuleList.h"

#include "core/base/Format.h"
#include "core/json/FieldFaults.h"
#include "core/json/JsonMembers.h"

namespace qv {

Checked<const JsonNode*> jsonRuleList(const JsonParseResult& parsed, const JsonRuleListShape& shape) {
  if (!parsed.node) return Refusal{u"not JSON: " + parsed.error};
  const JsonNode& root = *parsed.node;
  if (auto members = json::checkObjectMembers(root, shape.members, shape.title); !members)
    return members.refusal();
  json::FieldFaults faults;
  std::u16string kind;
  std::uint64_t schema = 0;
  if (!faults.read(kind, requireJsonText(root, u"kind", true)) ||
      !faults.read(schema, readJsonIntegerField(root, u"schemaVersion", true))) {
    return faults.refusal();
  }
  if (kind != shape.kind)
    return Refusal{u"not " + std::u16string(shape.article) + u" (kind \"" + kind + u"\")"};
  if (schema != shape.schema)
    return Refusal{
        format(u"schema version {} is not supported (this Varnek reads {})", schema, shape.schema)};
  const JsonNode* list = JsonNode::member(root, u"rules");
  // A missing list, another type and too many rules share one message; an empty list and exactly
  // `maxRules` rules pass.
  if (list == nullptr || list->kind != JsonKind::Array || list->children.size() > shape.maxRules)
    return Refusal{format(u"\"rules\" must be a list of at most {} rules", shape.maxRules)};
  return list;
}

}  // namespace qv
