// Reads arbitrary UTF-16 text as JSON and checks what must hold of every answer: a tree written back
// reads again to the same text, a reused tree matches a fresh one, the scanner never accepts what the
// parser refuses, and the lexer's spans stay in order inside the text.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/json/JsonNode.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonScanner.h"
#include "core/json/JsonTokenizer.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks small limits now and then, so that their failures are reached too.
  const std::uint8_t selector = data[0];
  ++data, --size;
  std::u16string text(size / 2, u'\0');
  std::memcpy(text.data(), data, text.size() * 2);

  qv::JsonLimits limits = qv::kDefaultJsonLimits;
  if (selector & 1) limits.maxDepth = selector >> 5;
  if (selector & 2) limits.maxValues = selector >> 3;
  if (selector & 4) limits.maxLength = text.size() / 2;

  const auto result = qv::parseJson(text, limits);
  require(result.node.has_value() == result.error.empty());
  require(result.errorOffset <= text.size());

  static qv::JsonNode reused;
  std::uint64_t stoppedAt = 0;
  const auto parsed = qv::parseJsonInto(text, limits, reused, &stoppedAt);
  require(parsed.hasValue() == result.node.has_value());
  require(parsed ||
          (qv::jsonParseMessage(parsed.error()) == result.error && stoppedAt == result.errorOffset));

  if (result.node) {
    const std::u16string compact = qv::JsonNode::toText(*result.node);
    require(qv::JsonNode::toText(reused) == compact);
    const auto again = qv::parseJson(compact, {compact.size(), limits.maxDepth, limits.maxValues});
    require(again.node.has_value());
    require(qv::JsonNode::toText(*again.node) == compact);
    std::u16string pretty;
    qv::JsonNode::write(pretty, *result.node, 2, 0, true);
    const auto prettyAgain = qv::parseJson(pretty, {pretty.size(), limits.maxDepth, limits.maxValues});
    require(prettyAgain.node && qv::JsonNode::toText(*prettyAgain.node) == compact);
  }

  if (qv::json::isJsonContainerText(text) && text.find(u'\uFEFF') == std::u16string::npos) {
    require(qv::parseJson(text, {text.size(), 64, text.size() + 1}).node.has_value());
  }

  std::vector<qv::JsonSpan> spans;
  qv::json::tokenizeJson(text, spans);
  std::uint32_t end = 0;
  for (const auto& span : spans) {
    require(span.start >= end && span.end > span.start && span.end <= text.size());
    end = span.end;
  }
  return 0;
}
