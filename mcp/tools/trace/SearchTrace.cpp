// What an investigation records of the search tools: the definition as a digest and its conditions, the
// search's state and counts, the searches it names and a few excerpts of its results; and of an
// aggregation, its grouping and its figures.

#include <string>

#include "ai/trace/TraceRecords.h"
#include "core/ids/Sha256.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/search/DefinitionSourcesText.h"
#include "mcp/tools/trace/FamilyTrace.h"
#include "mcp/tools/trace/TraceFacts.h"

namespace qv::mcp {

namespace {

// Passed to boundedJsonText before hashing, so the digest is taken over the bounded text and not
// over the definition as sent.
constexpr std::size_t kDefinitionDigestBound = 8'192;

// "sha256:" and 16 hex digits of the bounded definition: the same definition always gives the same digest.
std::u16string definitionDigest(const JsonNode* definition) {
  return sha256Tagged(boundedJsonText(definition, kDefinitionDigestBound));
}

std::u16string searchLabel(std::u16string_view id) {
  return u"Search #" + std::u16string(id);
}

// Walks the tree depth first. An object holding a "text" or "regex" member counts as a text
// condition: scope "record" sets `record`, and another or absent scope sets `line`. For example,
// [{"text":"a"},{"regex":"b","scope":"record"}] sets both. The flags are only ever set, never
// cleared, so the caller must start them at false and can gather several subtrees into one pair.
void textConditionScopesOf(const JsonNode* node, bool& line, bool& record) {
  if (node == nullptr) return;
  if (node->kind == JsonKind::Object) {
    if (JsonNode::find(node, u"text") != nullptr || JsonNode::find(node, u"regex") != nullptr) {
      if (JsonNode::textOf(JsonNode::find(node, u"scope")) == u"record")
        record = true;
      else
        line = true;
    }
  }
  // The descent goes on below an object that was itself a condition, so conditions nested inside
  // it count too.
  if (node->kind != JsonKind::Object && node->kind != JsonKind::Array) return;
  for (const JsonNode& child : node->children) {
    if (child.kind == JsonKind::Object || child.kind == JsonKind::Array)
      textConditionScopesOf(&child, line, record);
  }
}

// Counts grouped; "0" and empty add nothing where the row says so.
void addGroupedResult(TraceEvent& event, std::u16string name, const std::u16string& count, bool skipZero) {
  // With skipZero false a "0" is still recorded: no matches is a finding worth keeping, while zero
  // incomplete sources is only noise.
  if (skipZero && count == u"0") return;
  addTraceResult(event, std::move(name), groupDigits(count));
}

}  // namespace

void textConditionScopes(const JsonNode* node, bool& line, bool& record) {
  textConditionScopesOf(node, line, record);
}

// Used both for a search just started and for one read again; `started` changes only the relation
// of the search's reference. With no answer the id and state read as empty, so the activity and
// status stay as the caller left them.
void describeSearchAnswer(const std::optional<JsonNode>& answer, TraceEvent& event, bool started) {
  const std::u16string id = traceText(answer, {u"searchId"});
  if (!id.empty()) {
    event.activity = u"search:" + id;
    addTraceRef(event, u"search", id, searchLabel(id), started ? u"started" : u"read");
  }
  // Only the listed states change event.status. A completed search keeps the status already set
  // and at most gains a warning, and an unknown state still appears in the "state" result below.
  const std::u16string state = traceText(answer, {u"state"});
  if (state == u"running") {
    event.status = TraceStatus::running;
  } else if (state == u"incomplete") {
    event.status = TraceStatus::incomplete;
  } else if (state == u"failed") {
    event.status = TraceStatus::failed;
  } else if (state == u"cancelled") {
    event.status = TraceStatus::cancelled;
  } else if (state == u"completed" && traceText(answer, {u"evidenceMayBeMissing"}) == u"true") {
    event.warnings.push_back(
        u"the search completed; it keeps fewer results than it matched - evidence of the rest may be "
        u"missing");
  }
  addTraceResult(event, u"state", state);
  addGroupedResult(event, u"matches", traceText(answer, {u"counts", u"matches"}), false);
  addGroupedResult(event, u"stored", traceText(answer, {u"counts", u"stored"}), false);
  addGroupedResult(event, u"sources", traceText(answer, {u"counts", u"sourcesTotal"}), true);
  addGroupedResult(event, u"sources incomplete", traceText(answer, {u"counts", u"sourcesIncomplete"}), true);
  addGroupedResult(event, u"regex limit hits", traceText(answer, {u"counts", u"regexLimitHits"}), true);
  if (const std::u16string partial = traceText(answer, {u"counts", u"partialRecords"}); !partial.empty())
    addTraceResult(event, u"records not wholly evaluated",
                   groupDigits(partial) + u" (longer than the record bound)");
  if (const std::size_t returned = traceCount(answer, {u"results"}); returned > 0)
    addTraceResult(event, u"returned", countText(returned));
  if (const std::u16string message = traceText(answer, {u"message"}); !message.empty())
    event.warnings.push_back(message);
  // The elements may be objects carrying a "searchId" or the bare ids themselves; both shapes end
  // up as the same kind of reference.
  if (const JsonNode* closed = traceNode(answer, {u"closedToMakeRoom"});
      closed && closed->kind == JsonKind::Array) {
    for (const JsonNode& element : closed->children) {
      const std::u16string closedId = element.kind == JsonKind::Object
                                          ? JsonNode::textOf(JsonNode::find(&element, u"searchId"))
                                          : JsonNode::textOf(&element);
      addTraceRef(event, u"search", closedId, searchLabel(closedId), u"closedForRoom");
    }
  }
  if (const JsonNode* results = traceNode(answer, {u"results"});
      results && results->kind == JsonKind::Array) {
    for (const JsonNode& result : results->children) {
      // The cap counts excerpts already in the event, not those added here. describeAggregate
      // applies the same cap, so when both run for one call the search results come first: two
      // previews here leave room for one group there.
      if (event.excerpts.size() >= 3) break;
      std::u16string excerpt = JsonNode::textOf(JsonNode::find(&result, u"preview"));
      if (excerpt.empty()) excerpt = JsonNode::textOf(JsonNode::find(&result, u"text"));
      addTraceExcerpt(event, std::move(excerpt));
    }
  }
}

// `grouping` comes in two shapes. A search start passes its "aggregate" argument, so "groupBy"
// lies directly in it; an aggregation call passes its whole arguments, where "groupBy" may also be
// nested under "aggregate". Only "groupBy" has that fallback: "top" and "bucket" are read from the
// outer level alone.
void describeAggregate(const JsonNode* grouping, const std::optional<JsonNode>& answer, TraceEvent& event) {
  std::u16string groupBy = boundedJsonText(JsonNode::find(grouping, u"groupBy"), 300);
  if (groupBy.empty())
    groupBy = boundedJsonText(JsonNode::findPath(grouping, {u"aggregate", u"groupBy"}), 300);
  addTraceArg(event, u"groupBy", std::move(groupBy));
  addTraceArg(event, u"top", JsonNode::textOf(JsonNode::find(grouping, u"top")));
  addTraceArg(event, u"bucket", boundedJsonText(JsonNode::find(grouping, u"bucket"), 120));
  if (!answer) return;
  // A search start nests the figures under "aggregate", while an aggregation may answer with them
  // at the top level. `part` points into `answer` and is valid only as long as it.
  const JsonNode* part = JsonNode::find(&*answer, u"aggregate");
  if (part == nullptr) part = &*answer;
  const auto text = [part](std::u16string_view name) { return JsonNode::textOf(JsonNode::find(part, name)); };
  addTraceResult(event, u"matched", groupDigits(text(u"totalMatchedRecords")));
  addTraceResult(event, u"grouped", groupDigits(text(u"groupedRecords")));
  addTraceResult(event, u"missing key", groupDigits(text(u"missingKeyRecords")));
  // In the request "top" is read as a single value, but in the answer it is a list of groups. The
  // two lists are added up: 5 in "top" and 2 in "keys" give 7.
  const std::size_t groups =
      traceCount(JsonNode::find(part, u"top")) + traceCount(JsonNode::find(part, u"keys"));
  if (groups > 0) addTraceResult(event, u"groups returned", countText(groups));
  addTraceResult(event, u"covers", text(u"covers"));
  for (const std::u16string_view list : {u"top", u"keys"}) {
    const JsonNode* elements = JsonNode::find(part, list);
    if (elements == nullptr || elements->kind != JsonKind::Array) continue;
    for (const JsonNode& element : elements->children) {
      // Returns instead of breaking, since a full excerpt list also ends the second list; nothing
      // may follow these loops that must always run.
      if (event.excerpts.size() >= 3) return;
      addTraceExcerpt(event, boundedJsonText(&element, 160));
    }
  }
}

// Search, SearchPin and Aggregate each have a branch that returns; every other family falls
// through to the reading path at the end. A new family that needs its own facts must therefore
// branch before that point.
void describeSearchCall(ToolTraceFamily family, const std::optional<JsonNode>& args,
                        const std::optional<JsonNode>& answer, std::string_view category,
                        std::string_view details, TraceEvent& event) {
  event.args.clear();  // the arguments worth auditing replace the raw list
  const JsonNode* definition = traceNode(args, {u"definition"});
  if (family == ToolTraceFamily::Search) {
    if (definition != nullptr) {
      event.scope = describeDefinitionSources(*definition, event);
      addTraceArg(event, u"definition", definitionDigest(definition));
      addTraceArg(event, u"predicate", boundedJsonText(JsonNode::find(definition, u"predicate"), 600));
      // One pair of flags gathers both the predicate and the sequence, so a line condition in one
      // and a record condition in the other give "line and whole record".
      bool line = false, record = false;
      textConditionScopes(JsonNode::find(definition, u"predicate"), line, record);
      textConditionScopes(JsonNode::find(definition, u"sequence"), line, record);
      if (line || record) {
        addTraceArg(event, u"text conditions",
                    line && record ? u"line and whole record"
                    : record       ? u"whole record (ADR-099)"
                                   : u"line");
      }
      if (record)
        addTraceArg(event, u"record bound",
                    u"the format's framing (2,000 lines / 4 MiB by default; longer records in parts)");
      addTraceArg(event, u"schemaVersion", JsonNode::textOf(JsonNode::find(definition, u"schemaVersion")));
    }
    // Outside the definition check, because a start may name a saved search and carry no
    // definition.
    addTraceArg(event, u"savedSearch", traceText(args, {u"id"}));
    addTraceArg(event, u"aggregate", boundedJsonText(traceNode(args, {u"aggregate"}), 200));
    addTraceArg(event, u"estimateOnly", traceText(args, {u"estimateOnly"}));
    event.phase = u"start";
    describeSearchAnswer(answer, event, true);
    // Needs both sides: the grouping is taken from the arguments and the figures from the answer,
    // so a start without an aggregation in its answer records none.
    if (traceNode(args, {u"aggregate"}) != nullptr && traceNode(answer, {u"aggregate"}) != nullptr)
      describeAggregate(traceNode(args, {u"aggregate"}), answer, event);
    return;
  }
  // The id comes from the arguments, so the remaining families can name their search even when a
  // refusal leaves no answer.
  const std::u16string id = traceText(args, {u"searchId"});
  if (family == ToolTraceFamily::SearchPin) {
    event.activity = u"search:" + id;
    addTraceRef(event, u"search", id, searchLabel(id), u"pinned");
    addTraceResult(event, u"protection", traceText(answer, {u"protection", u"state"}));
    const std::u16string package = traceText(answer, {u"preservation", u"packageId"});
    addTraceRef(event, u"evidence", package, u"Evidence " + package, u"created");
    return;
  }
  if (family == ToolTraceFamily::Aggregate) {
    if (!id.empty()) {
      event.activity = u"search:" + id;
      addTraceRef(event, u"search", id, searchLabel(id), u"aggregated");
    }
    if (definition != nullptr) {
      event.scope = describeDefinitionSources(*definition, event);
      addTraceArg(event, u"definition", definitionDigest(definition));
    }
    describeAggregate(args ? &*args : nullptr, answer, event);
    return;
  }
  // Read again: get_search, get_search_results, cancel_search.
  event.phase = u"poll";
  // Set before describeSearchAnswer, which replaces it when the answer carries an id of its own;
  // without one, this keeps the event tied to the search asked for.
  if (!id.empty()) event.activity = u"search:" + id;
  addTraceArg(event, u"offset", traceText(args, {u"offset"}));
  describeSearchAnswer(answer, event, false);
  // Replaces the "poll" set above: a cancel ends the search's activity, where a read only looks at
  // it.
  if (family == ToolTraceFamily::SearchCancel) event.phase = u"complete";
  // For a search not found, the reason in the refusal's details becomes the relation of the
  // reference, or "gone" when the details give none.
  if (category == toolErrorCategoryName(ToolErrorCategory::NotFound)) {
    std::u16string reason = traceText(traceDocument(details), {u"reason"});
    addTraceRef(event, u"search", id, searchLabel(id), reason.empty() ? u"gone" : std::move(reason));
  }
}

}  // namespace qv::mcp
