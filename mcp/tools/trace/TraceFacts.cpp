/*
 * Turns a call's JSON into facts on a TraceEvent: traceDocument parses the text, traceNode walks a
 * path to a member, and the text and count lookups build on that walk. A failed parse is an empty
 * optional, which the lookups answer with null, empty text or 0, and the functions that add pairs,
 * references and excerpts drop empty values. A describer can therefore pass a lookup straight on
 * without a test in between.
 */
#include "mcp/tools/trace/TraceFacts.h"

#include <algorithm>

#include "ai/trace/TraceRecords.h"
#include "core/json/JsonEscape.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"

namespace qv::mcp {

namespace {

constexpr std::size_t kTraceExcerpts = 3;

// Recurses through the node and appends to one shared text, so out.size() counts what the outer
// levels have already written. The bound is soft: it is tested before a child's value, while
// commas, keys and closing brackets are written regardless. With bound 5, the array ["abcdef",7]
// has 1 character before the first value, which is written whole, and 10 before the 7, which is
// left out.
void writeBounded(std::u16string& out, const JsonNode& node, std::size_t bound) {
  switch (node.kind) {
    case JsonKind::Object:
    case JsonKind::Array: {
      const bool object = node.kind == JsonKind::Object;
      out += object ? u'{' : u'[';
      bool first = true;
      for (const JsonNode& child : node.children) {
        if (!first) out += u',';
        first = false;
        if (object) {
          out += u'"';
          json::appendEscapedUtf16(out, child.key, json::kStoredTextEscapes);
          out += u"\":";
        }
        if (out.size() <= bound) writeBounded(out, child, bound);
      }
      out += object ? u'}' : u']';
      return;
    }
    case JsonKind::String:
      out += u'"';
      json::appendEscapedUtf16(out, node.text, json::kStoredTextEscapes);
      out += u'"';
      return;
    default:
      out += node.text;
      return;
  }
}

}  // namespace

std::optional<JsonNode> traceDocument(std::string_view json) {
  if (json.empty()) return std::nullopt;
  JsonParseResult parsed = parseJson(utf8ToUtf16(json), kDefaultJsonLimits);
  if (!parsed.node) return std::nullopt;
  return std::move(*parsed.node);
}

// The result points into the caller's document, so it must not outlive that optional or a change
// to it.
const JsonNode* traceNode(const std::optional<JsonNode>& document,
                          std::initializer_list<std::u16string_view> path) {
  return document ? JsonNode::findPath(&*document, path) : nullptr;
}

std::u16string traceText(const std::optional<JsonNode>& document,
                         std::initializer_list<std::u16string_view> path) {
  return JsonNode::textOf(traceNode(document, path));
}

std::size_t traceCount(const JsonNode* node) {
  return node != nullptr && node->kind == JsonKind::Array ? node->children.size() : 0;
}

std::size_t traceCount(const std::optional<JsonNode>& document,
                       std::initializer_list<std::u16string_view> path) {
  return traceCount(traceNode(document, path));
}

std::u16string countText(std::size_t count) {
  return asciiToUtf16(std::to_string(count));
}

void addTraceArg(TraceEvent& event, std::u16string name, std::u16string value) {
  if (!value.empty()) event.args.emplace_back(std::move(name), std::move(value));
}

void addTraceResult(TraceEvent& event, std::u16string name, std::u16string value) {
  if (!value.empty()) event.results.emplace_back(std::move(name), std::move(value));
}

void addTraceRef(TraceEvent& event, std::u16string kind, std::u16string id, std::u16string label,
                 std::u16string role) {
  if (id.empty()) return;
  for (const TraceRef& ref : event.refs)
    if (ref.kind == kind && ref.id == id) return;
  event.refs.push_back({std::move(kind), std::move(id), std::move(label), std::move(role)});
}

void addTraceExcerpt(TraceEvent& event, std::u16string text) {
  if (!text.empty() && event.excerpts.size() < kTraceExcerpts) event.excerpts.push_back(std::move(text));
}

std::u16string traceArgValue(const TraceEvent& event, std::u16string_view name) {
  for (const auto& [key, value] : event.args)
    if (key == name) return value;
  return {};
}

std::u16string boundedJsonText(const JsonNode* node, std::size_t bound) {
  std::u16string out;
  if (node != nullptr) writeBounded(out, *node, bound);
  return out;
}

std::u16string groupDigits(std::u16string_view text) {
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
    return std::u16string(text);
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A comma goes in where the number of digits still to come is a multiple of three: for
    // 1234567, before index 1 (6 left) and index 4 (3 left). The test of i keeps 123456 from
    // starting with a comma.
    if (i > 0 && (text.size() - i) % 3 == 0) out += u',';
    out += text[i];
  }
  return out;
}

}  // namespace qv::mcp
