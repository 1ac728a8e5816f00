#include "core/json/JsonRuleList.h"

#include "core/base/Format.h"
#include "core/json/JsonMembers.h"

namespace qv {

const JsonNode* jsonRuleList(const JsonParseResult& parsed, const JsonRuleListShape& shape,
                             std::u16string& message) {
  auto fail = [&](std::u16string problem) -> const JsonNode* {
    message = std::move(problem);
    return nullptr;
  };
  if (!parsed.node) return fail(u"not JSON: " + parsed.error);
  const JsonNode& root = *parsed.node;
  if (!json::checkMembers(root, shape.members, shape.title, message)) return nullptr;
  std::u16string kind;
  std::uint64_t schema = 0;
  if (!requireJsonText(root, u"kind", kind, message, true) ||
      !readJsonIntegerField(root, u"schemaVersion", schema, message, true)) {
    return nullptr;
  }
  if (kind != shape.kind) {
    return fail(u"not " + std::u16string(shape.article) + u" (kind \"" + kind + u"\")");
  }
  if (schema != shape.schema) {
    return fail(format(u"schema version {} is not supported (this Varnek reads {})", schema, shape.schema));
  }
  const JsonNode* list = JsonNode::member(root, u"rules");
  if (list == nullptr || list->kind != JsonKind::Array || list->children.size() > shape.maxRules) {
    return fail(format(u"\"rules\" must be a list of at most {} rules", shape.maxRules));
  }
  return list;
}

}  // namespace qv
