#include "mcp/args/ToolArguments.h"

#include <fmt/format.h>

#include "core/json/JsonParser.h"
#include "core/text/Utf.h"

namespace qv::mcp {

namespace detail {

const JsonNode* Arguments::find(std::string_view name) const {
  if (!hasRoot_) return nullptr;
  return JsonNode::find(&root_, utf8ToUtf16(name));
}

std::optional<bool> Arguments::boolean(std::string_view name, bool fallback, std::u16string& error) const {
  const JsonNode* node = find(name);
  if (!node) return fallback;
  if (node->kind == JsonKind::Boolean) return node->text == u"true";
  error = utf8ToUtf16(fmt::format("\"{}\" must be true or false.", name));
  return std::nullopt;
}

std::optional<std::int64_t> Arguments::integer(std::string_view name, std::int64_t fallback,
                                               std::int64_t minimum, std::int64_t maximum,
                                               std::u16string& error) const {
  const JsonNode* node = find(name);
  if (!node) return fallback;
  const std::optional<std::int64_t> value = parseDigits(node);
  if (value && *value >= minimum && *value <= maximum) return value;
  error = utf8ToUtf16(fmt::format("\"{}\" must be an integer from {} to {}.", name, minimum, maximum));
  return std::nullopt;
}

}  // namespace detail

std::optional<detail::Arguments> checkArguments(std::string_view text,
                                                std::initializer_list<std::string_view> accepted,
                                                std::u16string& error) {
  if (text.empty()) return detail::Arguments();
  JsonParseResult parsed = parseJson(utf8ToUtf16(text), kDefaultJsonLimits);
  if (!parsed.node || parsed.node->kind != JsonKind::Object) {
    error = u"The arguments must be a JSON object.";
    return std::nullopt;
  }
  for (const JsonNode& member : parsed.node->children) {
    bool known = false;
    for (const std::string_view name : accepted) known = known || utf8ToUtf16(name) == member.key;
    if (!known) {
      error = u"Unknown argument \"" + member.key + u"\".";
      return std::nullopt;
    }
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
