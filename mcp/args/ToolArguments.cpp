#include "mcp/args/ToolArguments.h"

#include <fmt/format.h>

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"

namespace qv::mcp {

namespace detail {

const JsonNode* Arguments::find(std::string_view name) const {
  if (!hasRoot_) return nullptr;
  return JsonNode::find(&root_, utf8ToUtf16(name));
}

Checked<bool> Arguments::boolean(std::string_view name, bool fallback) const {
  const JsonNode* node = find(name);
  if (!node) return fallback;
  if (node->kind == JsonKind::Boolean) return node->text == u"true";
  return Refusal{utf8ToUtf16(fmt::format("\"{}\" must be true or false.", name))};
}

Checked<std::int64_t> Arguments::integer(std::string_view name, std::int64_t fallback, std::int64_t minimum,
                                         std::int64_t maximum) const {
  const JsonNode* node = find(name);
  if (!node) return fallback;
  const std::optional<std::int64_t> value = parseDigits(node);
  if (value && *value >= minimum && *value <= maximum) return *value;
  return Refusal{
      utf8ToUtf16(fmt::format("\"{}\" must be an integer from {} to {}.", name, minimum, maximum))};
}

}  // namespace detail

Checked<detail::Arguments> checkArguments(std::string_view text,
                                          std::initializer_list<std::string_view> accepted) {
  if (text.empty()) return detail::Arguments();
  JsonParseResult parsed = parseJson(utf8ToUtf16(text), kDefaultJsonLimits);
  if (!parsed.node || parsed.node->kind != JsonKind::Object)
    return Refusal{u"The arguments must be a JSON object."};
  for (const JsonNode& member : parsed.node->children) {
    bool known = false;
    for (const std::string_view name : accepted) known = known || utf8ToUtf16(name) == member.key;
    if (!known) return Refusal{u"Unknown argument \"" + member.key + u"\"."};
  }
  return detail::Arguments(std::move(*parsed.node));
}

std::optional<std::int64_t> parseDigits(const JsonNode* node) {
  if (!node || node->kind != JsonKind::Number || node->text.empty() || node->text.size() > 19)
    return std::nullopt;
  std::uint64_t value = 0;
  for (const char16_t c : node->text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - u'0');
  }
  // Nineteen digits may exceed the signed range: such a number fits no tool's range.
  if (value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

}  // namespace qv::mcp
