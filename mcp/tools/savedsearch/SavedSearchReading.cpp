// varnek_list_saved_searches and varnek_get_saved_search: the user's Saved Searches as AI clients read them.

#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/savedsearch/SavedSearchArguments.h"
#include "mcp/tools/search/SearchScope.h"
#include "search/definitionjson/SearchDefinitionJson.h"
#include "search/describe/DefinitionDescription.h"
#include "search/saved/SavedSearchStore.h"

namespace qv::mcp::detail {

namespace {

// Soft limit on the list's JSON: 245'760 bytes is 240 KiB. It is compared with the text written so
// far before an entry starts, so the last entry may carry the answer somewhat past it.
constexpr std::size_t kListBytes = 245'760;
constexpr std::size_t kListDescriptionBytes = 500;
constexpr std::size_t kEntryDescriptionBytes = 2'000;
constexpr std::size_t kDefinitionBytes = 131'072;
// Counted in UTF-16 units, as it goes to substr; the limits above are bytes, the two for
// descriptions measured in UTF-8.
constexpr std::size_t kProblemCharacters = 300;

// Cuts by UTF-8 size because that is what the answer is sent in: a description in a non-Latin
// script reaches 500 bytes with far fewer than 500 characters. The shortened flag is dropped, so
// the answer does not tell that a description was cut.
std::u16string cutDescription(std::u16string_view description, std::size_t bytes) {
  bool shortened = false;
  return prefixWithinUtf8Bytes(description, bytes, shortened);
}

// Writes one or two members into the object the caller has open. The answer comes from
// folderRefusal on the stored definition under the environment of this call, so the same search
// can turn runnable or not between two reads. The reason is written when there is a refusal, and a
// client must not expect "notRunnableBecause" otherwise.
void writeRunnable(JsonOut& out, const SavedSearch& search, const InvestigationEnvironment& environment) {
  const Checked<void> runnable = folderRefusal(search.definition, environment);
  out.boolMember("runnableByAi", runnable.hasValue());
  if (!runnable) out.member("notRunnableBecause", runnable.problem());
}

}  // namespace

// On nullopt the outcome holds the error and the caller has to return it; on success the outcome
// is left untouched. A missing, unreadable or zero version is refused instead of taking a default,
// since a guessed version would defeat the check for changes made since the client read the
// search.
std::optional<std::uint32_t> expectedVersionArgument(const Arguments& arguments, ToolOutcome& outcome) {
  const std::optional<std::int64_t> version = parseDigits(arguments.find("expectedVersion"));
  // The upper bound is the largest uint32, so the cast cannot lose digits: 4'294'967'296 would
  // otherwise wrap to 0.
  if (version && *version >= 1 && *version <= 4'294'967'295LL) return static_cast<std::uint32_t>(*version);
  outcome = makeToolError(
      ToolErrorCategory::InvalidArguments,
      u"\"expectedVersion\" is the version you read (varnek_get_alert / varnek_get_saved_search): "
      u"a change of what the user changed since is refused, never overwritten.");
  return std::nullopt;
}

// Walks the store in its own order and writes entries until the limit, the byte budget or the end
// is reached. Both counts are written after the array, because how many entries fitted is not
// known earlier.
ToolStart listSavedSearches(std::string_view text, const InvestigationEnvironment& environment) {
  const auto arguments = checkArguments(text, {"limit"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const auto limit = arguments->integer("limit", 100, 1, 500);
  if (!limit) return makeToolError(ToolErrorCategory::InvalidArguments, limit.problem());
  // Null when no window supplies the store. That is answered as an empty list with a note, not as
  // an error, so total must be 0 then.
  const SavedSearchStore* store = environment.savedSearches;
  JsonOut out;
  out.beginObject().key("savedSearches").beginArray();
  std::uint64_t returned = 0;
  const std::size_t total = store ? store->entries().size() : 0;
  if (store) {
    for (const SavedSearchStore::Entry& entry : store->entries()) {
      // Tested before the entry's object is opened, so stopping here leaves no half-written JSON.
      // The limit is at least 1 by the argument check, which makes the cast to unsigned harmless.
      if (returned >= static_cast<std::uint64_t>(*limit) || out.text.size() > kListBytes) break;
      // Counted before the readability test: an unreadable entry uses up a place in the limit too,
      // and returned stays comparable with total, which counts both kinds.
      ++returned;
      // An entry without a search still appears, with its problem in place of id and name, so one
      // bad entry does not hide the others. The reference taken further down relies on this branch
      // having left the loop body.
      if (!entry.search) {
        out.beginObject().boolMember("readable", false);
        out.member("problem", std::u16string_view(entry.problem).substr(0, kProblemCharacters)).endObject();
        continue;
      }
      const SavedSearch& search = *entry.search;
      out.beginObject().member("id", search.id).member("name", search.name);
      out.member("description", cutDescription(search.description, kListDescriptionBytes));
      out.numberMember("version", search.version)
          .member("modifiedAt", formatIsoUtcMillis(search.modifiedUtc));
      out.member("summary", describeDefinition(search.definition))
          .member("sources", describeSources(search.definition));
      out.boolMember("readable", true);
      writeRunnable(out, search, environment);
      out.endObject();
    }
  }
  out.endArray().numberMember("returnedCount", returned).numberMember("totalCount", total);
  // With 150 entries and the default limit of 100 this gives returnedCount 100, totalCount 150 and
  // truncated true. A stop by the byte budget shows the same way.
  out.boolMember("truncated", returned < total);
  if (!store) out.textMember("note", "No Varnek window answers: Saved Searches are read by the window.");
  out.endObject();
  return setToolResult(std::move(out.text));
}

// Finds the search by id and writes it with its definition. The pointer belongs to the
// environment's store and is used within this call, never kept.
ToolStart getSavedSearch(std::string_view text, const InvestigationEnvironment& environment) {
  const auto arguments = checkArguments(text, {"id"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const JsonNode* id = arguments->find("id");
  const SavedSearch* search = nullptr;
  if (id && id->kind == JsonKind::String && environment.savedSearches)
    search = environment.savedSearches->findById(id->text);
  if (!search) {
    // A missing id is an invalid argument. An id that is present but matches nothing is NotFound,
    // and so is one that is not a string, such as 5, or one given while there is no store.
    return makeToolError(id ? ToolErrorCategory::NotFound : ToolErrorCategory::InvalidArguments,
                         u"Give the \"id\" of a Saved Search (varnek_list_saved_searches).");
  }
  JsonOut out;
  out.beginObject().member("id", search->id).member("name", search->name);
  out.member("description", cutDescription(search->description, kEntryDescriptionBytes));
  out.numberMember("version", search->version).member("createdAt", formatIsoUtcMillis(search->createdUtc));
  out.member("modifiedAt", formatIsoUtcMillis(search->modifiedUtc));
  out.member("summary", describeDefinition(search->definition))
      .member("sources", describeSources(search->definition));
  writeRunnable(out, *search, environment);
  // Converted to UTF-8 before it is measured, as the limit is in bytes and these are the bytes
  // that go into the answer.
  const std::string definition = toUtf8(writeSearchDefinitionJson(search->definition));
  // The definition is sent whole or not at all: cutting JSON at 131'072 bytes would leave the
  // answer unparsable and the definition unusable for a new search.
  if (definition.size() > kDefinitionBytes) {
    out.boolMember("definitionTooLarge", true);
  } else {
    // Inserted raw because it is JSON already: the client gets a nested object, where a string
    // member would give it quoted and escaped text.
    out.key("definition").raw(definition);
  }
  out.endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kListSavedSearchesTool = "varnek_list_saved_searches";
constexpr std::string_view kGetSavedSearchTool = "varnek_get_saved_search";

const ToolRegistration& listSavedSearchesTool() {
  // Built on the first call and kept for the life of the process, so the returned reference stays
  // valid. The schema repeats the limits that listSavedSearches checks (1 to 500, default 100);
  // change both together.
  static const ToolRegistration registration{
      toolRow(
          kListSavedSearchesTool, "saved_list", "List Saved Searches", kAreaSearch,
          "Lists the user's Saved Searches and those AI clients saved, with id, name, description, version "
          "and "
          "who saved them, newest first, at most limit (default 100). Run one with varnek_run_saved_search, "
          "read "
          "its definition with varnek_get_saved_search. Read-only.",
          R"({"type":"object","properties":{)"
          R"("limit":{"type":"integer","minimum":1,"maximum":500,"description":"Most entries (default 100)."})"
          R"(},"additionalProperties":false})"),
      &toolHandler<&listSavedSearches>, ToolTraceFamily::None, &areaActivityText};
  return registration;
}

const ToolRegistration& getSavedSearchTool() {
  // The handler goes through toolHandler, as getSavedSearch takes no workspace. The schema's
  // single property has to stay in step with the names given to checkArguments there.
  static const ToolRegistration registration{
      toolRow(
          kGetSavedSearchTool, "saved_get", "Get a Saved Search", kAreaSearch,
          "Reads one Saved Search by id: its name, description, version, who saved it and its whole search "
          "definition, which varnek_search takes as it is; change it with varnek_save_search at its version. "
          "Read-only.",
          R"({"type":"object","properties":{)"
          R"("id":{"type":"string","description":"The Saved Search's id."})"
          R"(},"required":["id"],"additionalProperties":false})"),
      &toolHandler<&getSavedSearch>, ToolTraceFamily::None, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
