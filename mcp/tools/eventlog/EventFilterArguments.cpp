/*
 * Turns the arguments of an event log tool call into an EventFilter, or into a refusal whose text
 * tells the client what was expected. parseEventFilterArguments reads levels, providers, event IDs
 * and text in that order and stops at the first one refused, so a call with several mistakes
 * reports one at a time. An argument that is absent leaves its part of the filter unset. Providers
 * and event IDs are first joined into one text and checked by the event log's own filter parsers.
 */
#include "mcp/tools/eventlog/EventFilterArguments.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "eventlog/filter/EventFilterText.h"

namespace qv::mcp::detail {

namespace {

constexpr std::u16string_view kLevelsMessage =
    u"\"levels\" is a list of critical, error, warning, information, verbose.";
constexpr std::u16string_view kProvidersMessage =
    u"\"providers\" is a list of provider names (\"Service Control Manager\", \".NET Runtime\").";
constexpr std::u16string_view kEventIdRangeMessage = u"\"eventIds\" holds event IDs 0 to 65535.";
constexpr std::u16string_view kEventIdsExample = u"\"7031, 7034-7036, -1000\" or [7031, 7036]";
constexpr std::u16string_view kTextMessage =
    u"\"text\": 1 to 200 characters, found in the message, the provider or the event ID (any case).";
constexpr std::size_t kMaxFilterText = 200;

struct LevelName {
  std::u16string_view name;
  std::uint32_t bits;
};
// Names are compared exactly, so "Error" is not accepted for "error".
constexpr std::array<LevelName, 5> kLevelNames{{{u"critical", kEventLevelCritical},
                                                {u"error", kEventLevelError},
                                                {u"warning", kEventLevelWarning},
                                                {u"information", kEventLevelInformation},
                                                {u"verbose", kEventLevelVerbose}}};

// Each reader sets its part of the filter, or says why it cannot.
std::optional<std::u16string> readProviders(const JsonNode* node, EventFilter& filter) {
  if (node == nullptr) return std::nullopt;
  if (node->kind != JsonKind::Array || node->children.empty()) return std::u16string(kProvidersMessage);
  std::u16string joined;
  for (const JsonNode& element : node->children) {
    if (!joined.empty()) joined += u"; ";
    // An element that is not a string goes in as a pair of quotes, which leaves the verdict on it
    // to the provider parser. Two names A and B are read as "A; B".
    joined += element.kind == JsonKind::String ? element.text : std::u16string(u"\"\"");
  }
  auto providers = parseEventProviders(joined);
  if (!providers) return providers.problem();
  filter.providers = std::move(*providers);
  return std::nullopt;
}

// Accepts one string in the filter's own syntax or an array of single IDs, and brings both to the
// same text: [7031, 7036] becomes "7031, 7036". Returns nothing on success, else the message for
// the client.
std::optional<std::u16string> readEventIds(const JsonNode* node, EventFilter& filter) {
  if (node == nullptr) return std::nullopt;
  std::u16string text;
  if (node->kind == JsonKind::String) {
    text = node->text;
  } else if (node->kind == JsonKind::Array) {
    for (const JsonNode& element : node->children) {
      const auto id = parseDigits(&element);
      // One bad element refuses the whole list; it is not skipped, since the filter would then
      // differ from what was asked.
      if (!id || *id > 65'535) return std::u16string(kEventIdRangeMessage);
      if (!text.empty()) text += u", ";
      const std::string digits = std::to_string(*id);
      text.append(digits.begin(), digits.end());
    }
  }
  std::u16string parserMessage;
  if (!text.empty()) {
    const auto parsed = parseEventIdList(text);
    if (parsed) {
      // The parse serves only as a check: the filter keeps the text, not the parsed list.
      filter.eventIds = std::move(text);
      return std::nullopt;
    }
    parserMessage = parsed.problem();
  }
  // The parser's message is used when there is one. An empty string, an empty array or another
  // kind of value never reached the parser and gets the example instead.
  return u"\"eventIds\": " + (parserMessage.empty() ? std::u16string(kEventIdsExample) : parserMessage);
}

}  // namespace

// An absent argument gives mask 0, while an empty list is refused. Otherwise the bits of the names
// are joined, so a name given twice changes nothing, and the loop ends at the first element that
// is not a known name.
Checked<std::uint32_t> parseEventLevels(const Arguments& arguments) {
  const JsonNode* node = arguments.find("levels");
  if (node == nullptr) return 0u;
  std::uint32_t mask = 0;
  bool named = node->kind == JsonKind::Array && !node->children.empty();
  for (std::size_t i = 0; named && i < node->children.size(); ++i) {
    const JsonNode& element = node->children[i];
    const auto level = std::find_if(kLevelNames.begin(), kLevelNames.end(), [&](const LevelName& known) {
      return element.kind == JsonKind::String && known.name == element.text;
    });
    named = level != kLevelNames.end();
    if (named) mask |= level->bits;
  }
  if (named) return mask;
  return Refusal{std::u16string(kLevelsMessage)};
}

Checked<EventFilter> parseEventFilterArguments(const Arguments& arguments) {
  EventFilter filter;
  const auto levels = parseEventLevels(arguments);
  if (!levels) return levels.refusal();
  filter.levels = *levels;
  if (auto refused = readProviders(arguments.find("providers"), filter)) return Refusal{std::move(*refused)};
  if (auto refused = readEventIds(arguments.find("eventIds"), filter)) return Refusal{std::move(*refused)};
  if (const JsonNode* text = arguments.find("text")) {
    // The length is counted in UTF-16 units, so a character outside the basic plane takes two of
    // the 200.
    if (text->kind != JsonKind::String || text->text.empty() || text->text.size() > kMaxFilterText)
      return Refusal{std::u16string(kTextMessage)};
    filter.text = text->text;
  }
  return filter;
}

}  // namespace qv::mcp::detail
