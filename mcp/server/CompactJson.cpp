/*
 * Writes a parsed JSON tree back as text without spaces, appending to whatever the string already
 * holds. Each value writes itself and its children in turn, so {"a": [1, 2.50]} becomes
 * {"a":[1,2.50]}.
 */
#include "mcp/server/CompactJson.h"

#include "core/json/JsonEscape.h"
#include "core/text/utf/Utf.h"

namespace qv::mcp {

namespace {

// One level of the walk: the parser's depth limit keeps the recursion bounded.
void appendValue(std::string& out, const JsonNode& node) {
  switch (node.kind) {
    case JsonKind::Object:
    case JsonKind::Array: {
      const bool object = node.kind == JsonKind::Object;
      out.push_back(object ? '{' : '[');
      bool first = true;
      for (const JsonNode& child : node.children) {
        if (!first) out.push_back(',');
        first = false;
        // Only an object's children have a key to write; an array's are bare values.
        if (object) {
          appendJsonString(out, std::u16string_view(child.key));
          out.push_back(':');
        }
        appendValue(out, child);
      }
      out.push_back(object ? '}' : ']');
      break;
    }
    case JsonKind::String:
      appendJsonString(out, std::u16string_view(node.text));
      break;
    case JsonKind::Number:
    case JsonKind::Boolean:
      // The text is copied as it was read, so 2.50 keeps its zero and a long number loses no
      // digits.
      appendUtf8(out, node.text);
      break;
    case JsonKind::Null:
      out += "null";
      break;
  }
}

}  // namespace

void appendCompactJson(std::string& out, const JsonNode& node) {
  appendValue(out, node);
}

}  // namespace qv::mcp
