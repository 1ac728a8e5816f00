// varnek_save_search and varnek_delete_saved_search: changes to the user's Saved Searches, allowed by the
// user's permission and guarded by the version the client read.

#include "core/base/Format.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolErrors.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/savedsearch/SavedSearchArguments.h"
#include "mcp/tools/search/DefinitionArgument.h"
#include "mcp/tools/search/SearchScope.h"
#include "mcp/tools/search/SourceIdsOnly.h"
#include "search/saved/SavedSearchStore.h"

namespace qv::mcp::detail {

namespace {

// Called only after the store has accepted a change, so the user never reads of one that was
// refused. Without a callback the change still stands and is simply not announced.
void announce(const InvestigationEnvironment& environment, const std::u16string& message) {
  if (environment.savedSearchesChanged) environment.savedSearchesChanged(message);
}

// Nothing means the change may go on. Both handlers call it before they use the store, and after
// it the workspace and environment.savedSearches are known not to be null. A missing window is
// reported before a missing permission.
std::optional<ToolOutcome> refuseChange(const InvestigationEnvironment& environment,
                                        const Workspace* workspace) {
  if (!workspace || !environment.savedSearches)
    return makeToolError(ToolErrorCategory::Unavailable, std::u16string(kNoSavedSearchWindow));
  if (!environment.allowSearchSave) return refuseSearchSaving();
  return std::nullopt;
}

// The entry a change names; a missing or unknown id is not found.
const SavedSearch* namedEntry(const InvestigationEnvironment& environment, const JsonNode* id) {
  // An id that is not text is treated like an unknown one. The entry belongs to the store, so
  // callers copy what they need from it before they call something that changes the store.
  if (!id || id->kind != JsonKind::String) return nullptr;
  return environment.savedSearches->findById(id->text);
}

}  // namespace

// Adds a new entry when savedSearchId is absent and otherwise replaces that entry. The permission,
// the texts, the definition and its scope are all checked before the store is touched, so a
// refusal up to there leaves the Saved Searches as they were.
ToolStart saveSearch(std::string_view text, const InvestigationEnvironment& environment,
                     Workspace* workspace) {
  const auto arguments =
      checkArguments(text, {"definition", "name", "description", "savedSearchId", "expectedVersion"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  if (auto refused = refuseChange(environment, workspace)) return std::move(*refused);
  const JsonNode* name = arguments->find("name");
  const JsonNode* description = arguments->find("description");
  if (!name || name->kind != JsonKind::String || (description && description->kind != JsonKind::String))
    return makeToolError(ToolErrorCategory::InvalidArguments,
                         u"\"name\" (text) is required; \"description\" is text.");
  const JsonNode* definitionNode = arguments->find("definition");
  if (!definitionNode) {
    return makeToolError(ToolErrorCategory::InvalidArguments,
                         u"\"definition\" is the search definition to keep (what varnek_search takes).");
  }
  // Filled by the helpers below when they refuse; it is returned only after one of them has
  // failed.
  ToolOutcome outcome;
  // Declared outside the block so that it outlives the acceptance of unopened paths, which covers
  // just the reading of the definition and not the scope check after it.
  std::optional<SearchDefinition> definition;
  {
    // A saved search may name files the window does not have open.
    const SourcePathsAccepted paths;
    definition = readDefinitionArgument(*definitionNode, environment, workspace, outcome);
  }
  if (!definition) return outcome;
  std::vector<std::u16string> paths;
  if (!checkSavedScope(*definition, environment, workspace, false, paths, outcome)) return outcome;

  SavedSearchStore& store = *environment.savedSearches;
  // A description left out counts as empty, for an existing entry too: replacing one that has a
  // description without sending it again clears the text.
  const std::u16string descriptionText = description ? description->text : std::u16string();
  std::u16string message;
  // Tells a failure with an underlying cause from a plain refusal by the store; the error category
  // at the end depends on it.
  bool systemFailure = false;
  std::optional<SavedSearch> saved;
  const JsonNode* id = arguments->find("savedSearchId");
  // A new entry has no version to compare, so expectedVersion is read only in the other branch.
  if (!id) {
    auto added = store.add(name->text, descriptionText, *definition);
    if (added) {
      saved = std::move(*added);
    } else {
      message = added.problem();
      systemFailure = added.hasCause();
    }
  } else {
    const SavedSearch* entry = namedEntry(environment, id);
    if (!entry) return makeToolError(ToolErrorCategory::NotFound, std::u16string(kNoSuchSavedSearch));
    const auto expected = expectedVersionArgument(*arguments, outcome);
    if (!expected) return outcome;
    // Keeps a client from overwriting a change it has not seen: if it read version 3 and the user
    // has since saved version 4, the call ends in a conflict and the client must read the entry
    // again.
    if (entry->version != *expected) {
      return makeToolError(ToolErrorCategory::Conflict,
                           format(u"The Saved Search is version {} now, not {} - read it again "
                                  u"(varnek_get_saved_search). Nothing was saved.",
                                  entry->version, *expected));
    }
    // The id and the comparison below are taken while the entry is still unchanged; after update()
    // the pointer is not used again.
    const std::u16string entryId = entry->id;
    const bool renamed = entry->name != name->text || entry->description != descriptionText;
    // A name the store would refuse stops the change before the definition is written: a refused save
    // changes nothing.
    const Checked<void> renamable =
        renamed ? store.checkRename(entryId, name->text, descriptionText) : Checked<void>();
    // A refused name is carried on as the refusal of the update, so both kinds of failure reach
    // the same handling below and update() is not called.
    Checked<SavedSearch> updated =
        renamable ? store.update(entryId, *definition) : Checked<SavedSearch>(renamable.refusal());
    // Runs only when the name or description differs. Its result replaces that of update(), so the
    // version in the answer is the one after the last write, which the client needs as
    // expectedVersion for its next change.
    if (updated && renamed) updated = store.rename(entryId, name->text, descriptionText);
    if (updated) {
      saved = std::move(*updated);
    } else {
      message = updated.problem();
      systemFailure = updated.hasCause();
    }
  }
  // Without an underlying cause the refusal is put down to the arguments, for example a name the
  // store does not take.
  if (!saved)
    return makeToolError(storeRefusalCategory(systemFailure, ToolErrorCategory::InvalidArguments),
                         u"Varnek did not save the search: " + message);

  announce(environment, format(u"An AI client {} the Saved Search \"{}\" (version {}).",
                               id ? u"changed" : u"saved", saved->name, saved->version));
  JsonOut out;
  // "created" follows from the absence of savedSearchId. The id comes from the stored entry, so a
  // client that has just added a search learns here how to name it later.
  out.beginObject().boolMember("saved", true).boolMember("created", !id).member("savedSearchId", saved->id);
  out.member("name", saved->name).numberMember("version", saved->version).endObject();
  return setToolResult(std::move(out.text));
}

// Deletes under the same permission and version check as a replacement, but here expectedVersion
// is needed on every call.
ToolStart deleteSavedSearch(std::string_view text, const InvestigationEnvironment& environment,
                            Workspace* workspace) {
  const auto arguments = checkArguments(text, {"savedSearchId", "expectedVersion"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  if (auto refused = refuseChange(environment, workspace)) return std::move(*refused);
  // A call without savedSearchId gets the same answer as one with an unknown id.
  const SavedSearch* entry = namedEntry(environment, arguments->find("savedSearchId"));
  if (!entry) return makeToolError(ToolErrorCategory::NotFound, std::u16string(kNoSuchSavedSearch));
  ToolOutcome outcome;
  const auto expected = expectedVersionArgument(*arguments, outcome);
  if (!expected) return outcome;
  // A client that read version 2 cannot delete what has become version 3: the user may have put
  // work into it since.
  if (entry->version != *expected) {
    return makeToolError(ToolErrorCategory::Conflict,
                         format(u"The Saved Search is version {} now, not {} - nothing was deleted.",
                                entry->version, *expected));
  }
  // Copied before remove(), which ends the entry they come from; the announcement and the answer
  // still need them.
  const std::u16string id = entry->id;
  const std::u16string name = entry->name;
  // A refusal without an underlying cause is reported as not found, where saving reports invalid
  // arguments.
  if (auto removed = environment.savedSearches->remove(id); !removed)
    return makeToolError(storeRefusalCategory(removed.hasCause(), ToolErrorCategory::NotFound),
                         u"Varnek could not delete the Saved Search: " + removed.problem());
  announce(environment, format(u"An AI client deleted the Saved Search \"{}\".", name));
  JsonOut out;
  out.beginObject().boolMember("deleted", true).member("savedSearchId", id).endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kSaveSearchTool = "varnek_save_search";
constexpr std::string_view kDeleteSavedSearchTool = "varnek_delete_saved_search";

// Built on the first call and kept for the life of the process, so the returned reference stays
// valid. The property names in the schema must match the list saveSearch gives to checkArguments.
// The schema leaves savedSearchId and expectedVersion optional because a new search has neither;
// its example, with just a name and a definition, therefore creates an entry. The definition's own
// schema is joined in as a string literal by the macro.
const ToolRegistration& saveSearchTool() {
  static const ToolRegistration registration{
      writingTool(
          toolRow(kSaveSearchTool, "saved_save", "Save a search", kAreaConfiguration,
                  "Saves a search definition as a Saved Search under name, new or replacing savedSearchId at "
                  "expectedVersion (the version you read). Needs Allow AI to save searches and Metric Sets; "
                  "otherwise not_allowed. Ask the user before saving.",
                  R"({"type":"object","properties":{)"
                  R"("definition":{"$ref":"#/$defs/definition"},)"
                  R"("name":{"type":"string","minLength":1,"maxLength":100},)"
                  R"("description":{"type":"string"},)"
                  R"("savedSearchId":{"type":"string"},)"
                  R"("expectedVersion":{"type":"integer","minimum":1})"
                  R"(},"required":["definition","name"],"additionalProperties":false,)"
                  R"("$defs":{"definition":)" VARNEK_SEARCH_DEFINITION_SCHEMA R"(},)"
                  R"("examples":[{"name":"Timeouts","definition":{"query":"timed out","mode":"text"}}]})"),
          "mcp.allowSearchSave"),
      &saveSearch, ToolTraceFamily::Configuration, &areaActivityText};
  return registration;
}

// Both arguments are required here, unlike for saving, as a deletion always names an existing
// entry and the version read. The setting named in the registration is the one the description
// tells of; the refusal itself is made in refuseChange when the tool runs.
const ToolRegistration& deleteSavedSearchTool() {
  static const ToolRegistration registration{
      writingTool(
          toolRow(kDeleteSavedSearchTool, "saved_delete", "Delete a Saved Search", kAreaConfiguration,
                  "Deletes a Saved Search (savedSearchId, expectedVersion = the version you read); conflict "
                  "when it "
                  "changed since. Needs Allow AI to save searches and Metric Sets; otherwise not_allowed. "
                  "Ask the "
                  "user before deleting.",
                  R"({"type":"object","properties":{)"
                  R"("savedSearchId":{"type":"string"},)"
                  R"("expectedVersion":{"type":"integer","minimum":1})"
                  R"(},"required":["savedSearchId","expectedVersion"],"additionalProperties":false})"),
          "mcp.allowSearchSave"),
      &deleteSavedSearch, ToolTraceFamily::Configuration, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
