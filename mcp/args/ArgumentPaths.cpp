#include "mcp/args/ArgumentPaths.h"

#include <algorithm>

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"

namespace qv::mcp {
namespace {

void addText(std::vector<std::u16string>& paths, const JsonNode* node) {
  if (node == nullptr || node->kind != JsonKind::String || node->text.empty()) return;
  if (std::find(paths.begin(), paths.end(), node->text) == paths.end()) paths.push_back(node->text);
}

void addTexts(std::vector<std::u16string>& paths, const JsonNode* node) {
  if (node == nullptr) return;
  if (node->kind != JsonKind::Array) return addText(paths, node);
  for (const JsonNode& item : node->children) addText(paths, &item);
}

}  // namespace

std::vector<std::u16string> argumentScopePaths(std::string_view argumentsUtf8) {
  std::vector<std::u16string> paths;
  if (argumentsUtf8.empty()) return paths;
  const JsonParseResult parsed = parseJson(utf8ToUtf16(argumentsUtf8), kDefaultJsonLimits);
  if (!parsed.node || parsed.node->kind != JsonKind::Object) return paths;
  const JsonNode* root = &*parsed.node;
  addTexts(paths, JsonNode::find(root, u"paths"));
  for (const std::u16string_view name : {u"path", u"root", u"folder", u"channel"})
    addText(paths, JsonNode::find(root, name));
  addTexts(paths, JsonNode::find(root, u"correlatedChannels"));
  const JsonNode* sources = JsonNode::findPath(root, {u"definition", u"sources"});
  if (sources != nullptr && sources->kind == JsonKind::Array) {
    for (const JsonNode& source : sources->children) {
      addText(paths, JsonNode::find(&source, u"path"));
      addText(paths, JsonNode::find(&source, u"channel"));
    }
  }
  return paths;
}

}  // namespace qv::mcp
