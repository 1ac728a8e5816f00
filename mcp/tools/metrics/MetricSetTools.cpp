// varnek_list_metric_sets, varnek_get_metric_set, varnek_save_metric_set and varnek_delete_metric_set:
// the user's Metric Sets as AI clients read and keep them. A change names the content the client read.

#include <fmt/format.h>

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolErrors.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/blocks/MetricBlocks.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "metrics/document/MetricsDocument.h"
#include "metrics/sets/BuiltinMetricSets.h"
#include "metrics/sets/MetricSetStore.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

// Reads, saves and deletes Metric Sets for AI clients and registers the four tools that do so. The
// reading tools need a workspace, because live series and open views come from it, but fall back
// to the built-in sets when the environment has no store. The writing tools go through
// refuseWithoutStore before they touch the store. A content id ties reading to writing: a client
// gets it with a user's set and must send it back as expectedContent, so a replace or delete goes
// ahead only while the stored name, description and metrics still hash to the same value.
constexpr std::size_t kSetsListBytes = 245'760;
constexpr std::size_t kSetListDescriptionBytes = 500;
constexpr std::size_t kSetDescriptionBytes = 2'000;
constexpr std::size_t kSetProblemCharacters = 300;
// The save tool's schema and description spell out 64 by hand, so a change here has to be made
// there too.
constexpr std::size_t kMaxSetMetrics = 64;
constexpr std::uint64_t kFnvPrime = 1'099'511'628'211ULL;
// Starting value of every content id. Another value changes all ids, so a client holding one from
// before would get a conflict on its next save or delete.
constexpr std::uint64_t kContentSeed = 0x14650FB0739D0383ULL;

constexpr std::u16string_view kNoWindowSets = u"Metric Sets belong to the Varnek window - none answers here.";
constexpr std::u16string_view kNoSuchSet = u"There is no such Metric Set (varnek_list_metric_sets).";

// The flag that tells whether text was cut is dropped, so an answer gives no sign that its
// description was shortened.
std::u16string cutTo(std::u16string_view text, std::size_t bytes) {
  bool shortened = false;
  return prefixWithinUtf8Bytes(text, bytes, shortened);
}

// Without a store the built-in sets still answer, which keeps the list usable where saving is not.
std::vector<MetricSet> setsOf(const InvestigationEnvironment& environment) {
  return environment.metricSets ? environment.metricSets->allSets() : builtinMetricSets();
}

// Follows the same fallback as setsOf, so an id from the list can be looked up here in either
// case. The built-in set is copied, so the caller never holds a pointer into the built-in table.
std::optional<MetricSet> findSet(const InvestigationEnvironment& environment, std::u16string_view id) {
  if (environment.metricSets) return environment.metricSets->find(id);
  if (const MetricSet* builtin = findMetricSet(id)) return *builtin;
  return std::nullopt;
}

// The metrics an AI client gives, each in its canonical form and read as the engine reads one.
std::optional<std::vector<MetricDefinition>> readMetrics(const JsonNode* node, ToolOutcome& outcome) {
  // A missing argument arrives as null and has to be tested before kind and children are read. An
  // empty list is refused, 64 items pass and 65 do not. On every failure outcome is filled and
  // nothing is returned; on success outcome stays untouched, so callers may read it only when the
  // result is empty.
  if (!node || node->kind != JsonKind::Array || node->children.empty() ||
      node->children.size() > kMaxSetMetrics) {
    outcome =
        makeToolError(ToolErrorCategory::InvalidArguments,
                      utf8ToUtf16(fmt::format(
                          "\"metrics\" is a list of 1 to {} metric definitions ({{\"object\":\"Processor\","
                          "\"counter\":\"% Processor Time\",\"instance\":\"_Total\"}} - English names, as "
                          "varnek_list_metrics shows them).",
                          kMaxSetMetrics)));
    return std::nullopt;
  }
  std::vector<MetricDefinition> metrics;
  for (const JsonNode& item : node->children) {
    std::u16string reason;
    // The item is written out by metricDefinitionJson and parsed again, so parseMetricDefinition
    // sees that text's form instead of the client's own node. Either step can fail, and reason
    // takes the message of the one that did.
    JsonParseResult parsed = parseJson(metricDefinitionJson(item), kDefaultJsonLimits);
    std::optional<MetricDefinition> definition;
    if (parsed.node) {
      if (auto read = parseMetricDefinition(*parsed.node))
        definition = std::move(*read);
      else
        reason = read.problem();
    } else {
      reason = parsed.error;
    }
    // The first bad metric ends the whole call, so a set is never saved with some of its metrics
    // left out.
    if (!definition) {
      outcome = makeToolError(
          ToolErrorCategory::InvalidArguments,
          u"A metric is not valid: " + reason +
              u" (a metric: {\"object\":\"Processor\",\"counter\":\"% Processor "
              u"Time\",\"instance\":\"_Total\"}; "
              u"unit, when given: count, percent, bytes, bytesPerSecond, perSecond or seconds)");
      return std::nullopt;
    }
    metrics.push_back(std::move(*definition));
  }
  return metrics;
}

// An empty result means go on. Callers dereference environment.metricSets straight afterwards, so
// this has to run first. A missing window or store is reported before a missing permission, since
// granting the permission would not help there.
std::optional<ToolOutcome> refuseWithoutStore(const InvestigationEnvironment& environment,
                                              Workspace* workspace) {
  if (!workspace || !environment.metricSets)
    return makeToolError(ToolErrorCategory::Unavailable, std::u16string(kNoWindowSets));
  if (!environment.allowSearchSave) return refuseSearchSaving();
  return std::nullopt;
}

}  // namespace

// Any value other than 1 and 2, 0 included, reads as "none".
std::string_view metricSetBindingName(std::uint8_t binding) {
  if (binding == 1) return "process";
  if (binding == 2) return "instance";
  return "none";
}

// FNV-1a style step over whole 16-bit units: xor first, then multiply, with unsigned overflow
// wrapping as intended. The order matters, as swapping the two steps gives other ids.
void hashText(std::uint64_t& hash, std::u16string_view text) {
  for (const char16_t unit : text) {
    hash ^= unit;
    hash *= kFnvPrime;
  }
  // Closes each text, so that moving a character across a border changes the hash: "ab" then "c"
  // feeds a, b, FF, c, FF, while "a" then "bc" feeds a, FF, b, c, FF.
  hash ^= 0xFF;
  hash *= kFnvPrime;
}

// Covers the name, the description and the metrics in their order, so reordering metrics counts as
// a change. The id, binding, default instance and styles are not hashed, and a difference in those
// alone leaves the content id as it was. The result is 16 hex digits with leading zeros, so a hash
// of 0x1a becomes 000000000000001a.
std::u16string metricSetContentId(const MetricSet& set) {
  std::uint64_t hash = kContentSeed;
  hashText(hash, set.name);
  hashText(hash, set.description);
  for (const MetricDefinition& metric : set.metrics) hashText(hash, metricDefinitionJson(metric));
  return asciiToUtf16(fmt::format("{:016x}", hash));
}

ToolOutcome listMetricSets(std::string_view text, const InvestigationEnvironment& environment,
                           Workspace* workspace) {
  if (const auto checked = checkArguments(text, {}); !checked)
    return makeToolError(ToolErrorCategory::InvalidArguments, checked.problem());
  if (!workspace)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"No Varnek window is running: metrics are collected by the Varnek window.");
  const std::vector<MetricSet> sets = setsOf(environment);
  MetricService& service = workspace->metricService();
  JsonOut out;
  out.beginObject().key("metricSets").beginArray();
  for (const MetricSet& set : sets) {
    // Tested before a set is begun, so the set that crosses the limit is still written whole and
    // the JSON stays well formed. The answer can therefore exceed the limit by one set plus the
    // closing members.
    if (out.text.size() > kSetsListBytes) break;
    out.beginObject().member("id", set.id).member("name", set.name).boolMember("builtin", set.builtin);
    // Built-in sets cannot be replaced or deleted, so they carry no content id to send back.
    if (!set.builtin) out.member("contentId", metricSetContentId(set));
    if (!set.description.empty()) out.member("description", cutTo(set.description, kSetListDescriptionBytes));
    out.numberMember("metricCount", set.metrics.size())
        .textMember("binding", metricSetBindingName(set.binding));
    if (!set.bindingObject.empty()) out.member("bindingObject", set.bindingObject);
    if (!set.defaultInstance.empty()) out.member("defaultInstance", set.defaultInstance);
    // A bound set can hold metrics whose instance is chosen only when it is applied, so their keys
    // need not match a running series. For such sets the member is left out, which differs from a
    // count of 0.
    if (set.binding == 0) {
      std::uint64_t collected = 0;
      for (const MetricDefinition& metric : set.metrics) {
        const auto series = service.series(metric.key);
        // A series can exist with an interval of 0, which getMetricSet reports as stopped. Of
        // three metrics with one running series, one stopped and one absent, collectedNow is 1.
        if (series && series->intervalMs > 0) ++collected;
      }
      out.numberMember("collectedNow", collected);
    }
    std::uint64_t views = 0;
    for (const std::uint32_t id : workspace->listDocuments()) {
      const MetricsDocument* document = workspace->documentById(id);
      // A document counts when its origin names this set's id; an id that yields no metrics
      // document is skipped.
      if (document && document->origin().setId == set.id) ++views;
    }
    out.numberMember("openMetricsViews", views).endObject();
  }
  // Counts all sets, including those left out once the size limit was reached, so a count above
  // the length of metricSets tells the client that the list was cut.
  out.endArray().numberMember("count", sets.size());
  // A problem with the store is told beside the list instead of failing the call, so the client
  // still gets the sets that are there.
  if (environment.metricSets && !environment.metricSets->problem().empty())
    out.member("userSetsProblem",
               std::u16string_view(environment.metricSets->problem()).substr(0, kSetProblemCharacters));
  out.endObject();
  return setToolResult(std::move(out.text));
}

ToolOutcome getMetricSet(std::string_view text, const InvestigationEnvironment& environment,
                         Workspace* workspace) {
  const auto arguments = checkArguments(text, {"id"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  if (!workspace)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"No Varnek window is running: metrics are collected by the Varnek window.");
  const JsonNode* id = arguments->find("id");
  std::optional<MetricSet> set;
  // An id that is not text skips the lookup and ends like an unknown one: both give NotFound,
  // while a missing id gives InvalidArguments.
  if (id && id->kind == JsonKind::String) set = findSet(environment, id->text);
  if (!set)
    return makeToolError(id ? ToolErrorCategory::NotFound : ToolErrorCategory::InvalidArguments,
                         u"Give the \"id\" of a Metric Set (varnek_list_metric_sets).");
  MetricService& service = workspace->metricService();
  JsonOut out;
  out.beginObject().member("id", set->id).member("name", set->name).boolMember("builtin", set->builtin);
  if (!set->builtin) out.member("contentId", metricSetContentId(*set));
  // Written even when empty, unlike in the list. The content id above is taken from the full
  // description, so it cannot be recomputed from a shortened one.
  out.member("description", cutTo(set->description, kSetDescriptionBytes));
  out.textMember("binding", metricSetBindingName(set->binding));
  if (!set->bindingObject.empty()) out.member("bindingObject", set->bindingObject);
  out.key("metrics").beginArray();
  for (const MetricDefinition& metric : set->metrics) {
    out.beginObject();
    writeMetricDescriptor(out, metric, &set->styles, CounterNames{}, environment);
    out.textMember("unitKind", metricUnitName(metric.unit));
    // Marks a metric that is incomplete by design: its set is bound and the instance is filled in
    // on applying. In an unbound set an empty instance gets no such mark.
    if (set->binding != 0 && metric.instance.empty()) out.boolMember("instanceChosenWhenApplied", true);
    const auto series = service.series(metric.key);
    // No series gives notCollected, an interval above 0 gives collecting, and a series with
    // interval 0 gives stopped.
    out.textMember("state", !series ? "notCollected" : series->intervalMs > 0 ? "collecting" : "stopped");
    out.endObject();
  }
  out.endArray().boolMember("oneLanePerUnit", set->styles.overlay).endObject();
  return setToolResult(std::move(out.text));
}

// Arguments, permission and metrics are all checked before the store is changed. With metricSetId
// the call replaces a stored set, without it the call adds a new one, and expectedContent is then
// not looked at.
ToolOutcome saveMetricSet(std::string_view text, const InvestigationEnvironment& environment,
                          Workspace* workspace) {
  const auto arguments =
      checkArguments(text, {"name", "description", "metrics", "metricSetId", "expectedContent"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  if (auto refused = refuseWithoutStore(environment, workspace)) return std::move(*refused);
  const JsonNode* name = arguments->find("name");
  const JsonNode* description = arguments->find("description");
  if (!name || name->kind != JsonKind::String || (description && description->kind != JsonKind::String))
    return makeToolError(ToolErrorCategory::InvalidArguments,
                         u"\"name\" (text) is required; \"description\" is text.");
  // Leaving the description out means an empty one. When a set is replaced, that differs from a
  // stored description and is passed on to rename, so a client that wants to keep the old text has
  // to repeat it.
  const std::u16string givenDescription = description ? description->text : std::u16string();
  ToolOutcome outcome;
  std::optional<std::vector<MetricDefinition>> metrics = readMetrics(arguments->find("metrics"), outcome);
  if (!metrics) return outcome;
  MetricSetStore& store = *environment.metricSets;
  MetricSet result;
  bool created = false;
  // The mere presence of metricSetId selects replacing. A value that is not text is answered with
  // NotFound and does not fall through to adding a new set.
  if (const JsonNode* setId = arguments->find("metricSetId")) {
    std::optional<MetricSet> stored;
    if (setId->kind == JsonKind::String) stored = store.find(setId->text);
    if (!stored) return makeToolError(ToolErrorCategory::NotFound, std::u16string(kNoSuchSet));
    if (stored->builtin)
      return makeToolError(
          ToolErrorCategory::NotAllowed,
          u"Built-in Metric Sets never change - save a new set instead (leave metricSetId out).");
    const JsonNode* expected = arguments->find("expectedContent");
    if (!expected || expected->kind != JsonKind::String)
      return makeToolError(
          ToolErrorCategory::InvalidArguments,
          u"\"expectedContent\" is the set's \"contentId\" as you read it (varnek_get_metric_set).");
    // The id is computed afresh from the stored set. If a client read the set and the user then
    // removed a metric, the two ids differ and the user's change is kept.
    if (expected->text != metricSetContentId(*stored))
      return makeToolError(
          ToolErrorCategory::Conflict,
          u"The Metric Set changed since it was read - read it again (varnek_get_metric_set). "
          u"Nothing was saved.");
    // Starting from the stored copy carries over what the tool takes no argument for, such as
    // styles, binding and default instance. Building a fresh set here would lose them.
    MetricSet changed = *stored;
    changed.metrics = std::move(*metrics);
    if (auto replaced = store.replace(changed); !replaced)
      return makeToolError(ToolErrorCategory::InvalidArguments,
                           u"Varnek did not save the Metric Set: " + replaced.problem());
    // At this point changed still has the stored name and description, so this compares old with
    // given. A save that alters only the metrics makes no rename call.
    if (name->text != changed.name || givenDescription != changed.description) {
      if (auto renamed = store.rename(changed.id, name->text, givenDescription); !renamed)
        return makeToolError(ToolErrorCategory::InvalidArguments,
                             u"Varnek did not rename the Metric Set: " + renamed.problem());
    }
    // Read back so that the name and content id in the answer match what the store now holds; the
    // client needs that id for its next save. If the lookup finds nothing, the local copy is used.
    result = store.find(changed.id).value_or(changed);
  } else {
    // A new set starts with default styles, as the tool has no argument for them.
    Checked<MetricSet> added = store.add(name->text, givenDescription, *metrics, SeriesStyles{});
    if (!added)
      return makeToolError(ToolErrorCategory::InvalidArguments,
                           u"Varnek did not save the Metric Set: " + added.problem());
    result = std::move(*added);
    created = true;
  }
  // The callback may be unset, so it is tested first. It runs only once the store has accepted the
  // change, and created picks the verb in its message.
  if (environment.savedSearchesChanged)
    environment.savedSearchesChanged(utf8ToUtf16(fmt::format(
        "An AI client {} the Metric Set \"{}\".", created ? "saved" : "changed", toUtf8(result.name))));
  JsonOut out;
  out.beginObject().boolMember("saved", true).boolMember("created", created).member("metricSetId", result.id);
  out.member("name", result.name).numberMember("metricCount", result.metrics.size());
  out.member("contentId", metricSetContentId(result)).endObject();
  return setToolResult(std::move(out.text));
}

// Takes the same path as a replace: permission, lookup, built-in check, content check, and only
// then the removal. A missing metricSetId is answered like an unknown one.
ToolOutcome deleteMetricSet(std::string_view text, const InvestigationEnvironment& environment,
                            Workspace* workspace) {
  const auto arguments = checkArguments(text, {"metricSetId", "expectedContent"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  if (auto refused = refuseWithoutStore(environment, workspace)) return std::move(*refused);
  MetricSetStore& store = *environment.metricSets;
  const JsonNode* setId = arguments->find("metricSetId");
  std::optional<MetricSet> stored;
  if (setId && setId->kind == JsonKind::String) stored = store.find(setId->text);
  if (!stored) return makeToolError(ToolErrorCategory::NotFound, std::u16string(kNoSuchSet));
  if (stored->builtin)
    return makeToolError(ToolErrorCategory::NotAllowed, u"Built-in Metric Sets cannot be deleted.");
  const JsonNode* expected = arguments->find("expectedContent");
  // A missing, non-text or outdated expectedContent all end in one Conflict, whereas saveMetricSet
  // reports the first two as InvalidArguments.
  if (!expected || expected->kind != JsonKind::String || expected->text != metricSetContentId(*stored))
    return makeToolError(
        ToolErrorCategory::Conflict,
        u"Name the set's \"contentId\" as you read it (varnek_get_metric_set) - it changed, or "
        u"none was given. Nothing was deleted.");
  if (auto removed = store.remove(stored->id); !removed)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"Varnek could not delete the Metric Set: " + removed.problem());
  // stored is a copy made before the removal, so its name and id can still be used here and in the
  // answer.
  if (environment.savedSearchesChanged)
    environment.savedSearchesChanged(u"An AI client deleted the Metric Set \"" + stored->name + u"\".");
  JsonOut out;
  out.beginObject().boolMember("deleted", true).member("metricSetId", stored->id).endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kListMetricSetsTool = "varnek_list_metric_sets";
constexpr std::string_view kGetMetricSetTool = "varnek_get_metric_set";
constexpr std::string_view kSaveMetricSetTool = "varnek_save_metric_set";
constexpr std::string_view kDeleteMetricSetTool = "varnek_delete_metric_set";

// The registration is a function-local static: built on the first call, once even with several
// threads, and valid until the program ends, so callers may keep the reference. The other three
// registrations work the same way.
const ToolRegistration& listMetricSetsTool() {
  static const ToolRegistration registration{
      toolRow(
          kListMetricSetsTool, "metric_sets", "List Metric Sets", kAreaMetrics,
          "Lists the Metric Sets Varnek knows - the built-in ones and those the user or an AI client saved - "
          "with id, name, description, whether built in, and the metrics each collects. Takes no arguments. "
          "Read-only.",
          kNoArguments),
      &toolHandler<&listMetricSets>, ToolTraceFamily::Metric, &areaActivityText};
  return registration;
}

// The schema asks for exactly the one argument getMetricSet passes to checkArguments; the two
// lists of names have to change together.
const ToolRegistration& getMetricSetTool() {
  static const ToolRegistration registration{
      toolRow(
          kGetMetricSetTool, "metric_set", "Get a Metric Set", kAreaMetrics,
          "Reads one Metric Set by id: its name, description, every metric with its counter path, instance "
          "and "
          "scale, and its content text, which varnek_save_metric_set and varnek_delete_metric_set take as "
          "expectedContent. Read-only.",
          R"({"type":"object","properties":{)"
          R"("id":{"type":"string","description":"The Metric Set's id."})"
          R"(},"required":["id"],"additionalProperties":false})"),
      &toolHandler<&getMetricSet>, ToolTraceFamily::Metric, &areaActivityText};
  return registration;
}

// Only name and metrics are required in the schema, because metricSetId and expectedContent matter
// only when replacing. That the second must accompany the first is enforced in saveMetricSet. The
// setting named at the end labels the tool, while the handler tests allowSearchSave itself on each
// call.
const ToolRegistration& saveMetricSetTool() {
  static const ToolRegistration registration{
      writingTool(
          toolRow(kSaveMetricSetTool, "metric_set_save", "Save a Metric Set", kAreaConfiguration,
                  "Saves a Metric Set of up to 64 metrics under name, new or replacing metricSetId when its "
                  "content "
                  "still equals expectedContent (the content you read). Needs Allow AI to save searches and "
                  "Metric "
                  "Sets; otherwise not_allowed. Ask the user before saving.",
                  R"({"type":"object","properties":{)"
                  R"("name":{"type":"string","minLength":1,"maxLength":64},)"
                  R"("metrics":{"type":"array","items":{"type":"object"},"minItems":1,"maxItems":64},)"
                  R"("description":{"type":"string"},)"
                  R"("metricSetId":{"type":"string"},)"
                  R"("expectedContent":{"type":"string"})"
                  R"(},"required":["name","metrics"],"additionalProperties":false})"),
          "mcp.allowSearchSave"),
      &toolHandler<&saveMetricSet>, ToolTraceFamily::Configuration, &areaActivityText};
  return registration;
}

// Both arguments are required here, and deleteMetricSet still handles their absence itself, with
// NotFound for the id and Conflict for the content.
const ToolRegistration& deleteMetricSetTool() {
  static const ToolRegistration registration{
      writingTool(
          toolRow(
              kDeleteMetricSetTool, "metric_set_delete", "Delete a Metric Set", kAreaConfiguration,
              "Deletes a Metric Set the user or an AI client saved (metricSetId, expectedContent = the "
              "content "
              "you read); built-in sets cannot be deleted. Needs Allow AI to save searches and Metric Sets; "
              "otherwise not_allowed. Ask the user before deleting.",
              R"({"type":"object","properties":{)"
              R"("metricSetId":{"type":"string"},)"
              R"("expectedContent":{"type":"string"})"
              R"(},"required":["metricSetId","expectedContent"],"additionalProperties":false})"),
          "mcp.allowSearchSave"),
      &toolHandler<&deleteMetricSet>, ToolTraceFamily::Configuration, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
