/*
 * Turns a saved search into JSON text and back. Writing appends the members in a fixed order.
 * Reading parses the text, then checks kind, member names, schema version, texts, version, times
 * and definition in that order and stops at the first failure. The reader leaves the reason in one
 * message field, which parseSavedSearch hands on as a refusal. The definition has its own writer
 * and parser, and the latter gets the exact slice of the source text that holds it.
 */
#include "search/saved/SavedSearchFile.h"

#include <algorithm>
#include <optional>

#include "core/base/Checked.h"
#include "core/base/Format.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonWriter.h"
#include "core/time/TimeText.h"
#include "core/time/TimestampParse.h"
#include "search/definitionjson/SearchDefinitionJson.h"
#include "search/saved/SavedSearchRules.h"

namespace qv {

namespace {

constexpr std::u16string_view kSavedSearchKind = u"varnek.savedSearch";
constexpr int kSavedSearchSchema = 1;
constexpr JsonLimits kSavedSearchJsonLimits{540'672, 24, 100'000};
// Enough digits for kMaxVersion, while the largest ten-digit number, 9,999,999,999, is far from
// overflowing the 64-bit value in countOf.
constexpr std::size_t kMaxCountDigits = 10;
// The largest signed 32-bit value, so the cast to the 32-bit version field after the range check
// loses nothing.
constexpr std::uint64_t kMaxVersion = 2'147'483'647;
// A name outside this list is refused on reading, so a member added to the writer must be added
// here too, or the store could not read its own files back.
constexpr std::u16string_view kSavedSearchMembers[] = {u"kind",       u"schemaVersion", u"id",
                                                       u"name",       u"description",   u"version",
                                                       u"createdUtc", u"modifiedUtc",   u"definition"};

// A number written with 1 to 10 decimal digits and nothing else.
std::optional<std::uint64_t> countOf(const JsonNode* node) {
  // Null is expected here: callers pass the result of a member lookup straight in, and a missing
  // member gets the same answer as one of the wrong kind.
  if (node == nullptr || node->kind != JsonKind::Number) return std::nullopt;
  const auto& text = node->text;
  if (text.empty() || text.size() > kMaxCountDigits) return std::nullopt;
  std::uint64_t value = 0;
  for (char16_t c : text) {
    // The number is judged by its text, so "-1", "1.0" and "1e3" are refused at their first unit
    // that is not a digit, not rounded or converted.
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - u'0');
  }
  return value;
}

std::optional<std::int64_t> utcTimeOf(const JsonNode& root, std::u16string_view name) {
  const JsonNode* node = JsonNode::member(root, name);
  if (node == nullptr || node->kind != JsonKind::String) return std::nullopt;
  const RecordTime time = parseTimestamp(node->text);
  // Text that parses to some other kind of time is refused too, because only an instant gives
  // ticks that can be stored as UTC.
  if (time.kind != TimeKind::instant) return std::nullopt;
  return time.ticks;
}

// Reads one text. An empty result means that message holds the reason: the bool helpers set it
// through note, so read returns at once after them and must not overwrite it.
class SavedSearchReader {
 public:
  std::optional<SavedSearch> read(std::u16string_view text) {
    auto parsed = parseJson(text, kSavedSearchJsonLimits);
    if (!parsed.node) return fail(u"not valid JSON: " + parsed.error);
    const JsonNode& root = *parsed.node;
    if (root.kind != JsonKind::Object) return fail(u"not a saved search (a JSON object expected)");
    const JsonNode* kind = JsonNode::member(root, u"kind");
    // Tested before the member names, so an unrelated JSON object is reported as not being a saved
    // search rather than by its first unknown member.
    if (kind == nullptr || kind->kind != JsonKind::String || kind->text != kSavedSearchKind) {
      return fail(u"not a saved search (\"kind\" is not \"varnek.savedSearch\")");
    }
    if (auto members = checkMembers(root); !members) return fail(members.problem());
    const auto schema = countOf(JsonNode::member(root, u"schemaVersion"));
    if (!schema) return fail(u"no \"schemaVersion\"");
    if (*schema != kSavedSearchSchema) {
      return fail(
          format(u"saved search schema version {} is not supported by this Varnek (it reads version {})",
                 *schema, kSavedSearchSchema));
    }
    SavedSearch search;
    if (!readTexts(root, search)) return std::nullopt;
    const auto version = countOf(JsonNode::member(root, u"version"));
    if (!version || *version < 1 || *version > kMaxVersion) return fail(u"no valid \"version\"");
    search.version = static_cast<std::uint32_t>(*version);
    // Each pair ties a member name to the field it fills, so both times pass the same check and a
    // problem names the right member.
    for (auto [name, ticks] :
         {std::pair{u"createdUtc", &search.createdUtc}, std::pair{u"modifiedUtc", &search.modifiedUtc}}) {
      const auto time = utcTimeOf(root, name);
      if (!time) return fail(format(u"\"{}\" is not a UTC time", std::u16string_view(name)));
      *ticks = *time;
    }
    if (!readDefinition(text, root, search)) return std::nullopt;
    return search;
  }

  std::u16string message;

 private:
  std::nullopt_t fail(std::u16string problem) {
    message = std::move(problem);
    return std::nullopt;
  }

  bool note(std::u16string problem) {
    message = std::move(problem);
    return false;
  }

  // Refusing repeats means that the later lookups by name have only one member to find. The nested
  // loop stays short whatever the input: there are nine known names, so a tenth member is either
  // unknown or a repeat and ends the check.
  static Checked<void> checkMembers(const JsonNode& root) {
    for (auto member = root.children.begin(); member != root.children.end(); ++member) {
      if (std::find(std::begin(kSavedSearchMembers), std::end(kSavedSearchMembers), member->key) ==
          std::end(kSavedSearchMembers)) {
        return Refusal{format(u"unknown member \"{}\"", member->key)};
      }
      for (auto earlier = root.children.begin(); earlier != member; ++earlier) {
        if (earlier->key == member->key) return Refusal{format(u"\"{}\" appears twice", member->key)};
      }
    }
    return {};
  }

  bool readTexts(const JsonNode& root, SavedSearch& search) {
    // The three texts are read first and judged afterwards, so the order of the tests below alone
    // decides which problem is reported: id, then name, then description.
    const bool id = savedSearchText(root, u"id", true, search.id);
    const bool name = savedSearchText(root, u"name", true, search.name);
    const bool description = savedSearchText(root, u"description", false, search.description);
    if (!id || !isSavedSearchId(search.id)) return note(u"no valid \"id\"");
    if (!name) return note(u"no \"name\"");
    if (!description) return note(u"\"description\" must be text");
    if (Checked<void> named = checkSavedSearchName(search.name); !named) return note(named.problem());
    if (search.description.size() > kMaxSavedSearchDescription) return note(u"the description is too long");
    return true;
  }

  // The node's start and end are positions in the parsed text, so text must be the same string
  // that root was parsed from.
  bool readDefinition(std::u16string_view text, const JsonNode& root, SavedSearch& search) {
    const JsonNode* node = JsonNode::member(root, u"definition");
    if (node == nullptr || node->kind != JsonKind::Object) return note(u"no \"definition\"");
    // The definition's own text is read by its own reader, under that reader's limits.
    const auto own = text.substr(node->valueStart, node->valueEnd - node->valueStart);
    auto definition = parseSearchDefinition(own);
    if (!definition) return note(u"definition: " + definition.problem());
    // A file can name a session source even though the store refuses to save one, and such a
    // source means nothing outside the session that ran it.
    if (Checked<void> kept = refuseResultSources(*definition); !kept) return note(kept.problem());
    search.definition = std::move(*definition);
    return true;
  }
};

}  // namespace

bool savedSearchText(const JsonNode& root, std::u16string_view name, bool required, std::u16string& out) {
  const JsonNode* node = JsonNode::member(root, name);
  if (node == nullptr) {
    out.clear();
    return !required;
  }
  // This return leaves out as it was, while an absent member clears it. Callers must look at the
  // result before they use out.
  if (node->kind != JsonKind::String) return false;
  out = node->text;
  return true;
}

// The doubled braces in the format string come out as single ones. Free text goes through
// appendQuoted and not through a placeholder, so that quotes in a name cannot end the JSON string
// early.
std::u16string writeSavedSearchJson(const SavedSearch& search) {
  std::u16string text =
      format(u"{{\"kind\":\"{}\",\"schemaVersion\":{},\"id\":", kSavedSearchKind, kSavedSearchSchema);
  json::appendQuoted(text, search.id);
  text += u",\"name\":";
  json::appendQuoted(text, search.name);
  // An empty description is left out. The reader takes an absent one as empty, so the search comes
  // back equal.
  if (!search.description.empty()) {
    text += u",\"description\":";
    json::appendQuoted(text, search.description);
  }
  text +=
      format(u",\"version\":{},\"createdUtc\":\"{}\",\"modifiedUtc\":\"{}\",\"definition\":", search.version,
             formatRecordTimeIso(search.createdUtc), formatRecordTimeIso(search.modifiedUtc));
  // Appended as finished JSON and not as a quoted string, since the reader accepts only an object
  // here.
  text += writeSearchDefinitionJson(search.definition);
  text += u"}\n";
  return text;
}

Checked<SavedSearch> parseSavedSearch(std::u16string_view text) {
  SavedSearchReader reader;
  auto search = reader.read(text);
  // On failure the search is empty and message has been set on whichever path returned, so it can
  // be moved into the refusal.
  if (search) return std::move(*search);
  return Refusal{std::move(reader.message)};
}

}  // namespace qv
