/*
 * Turns the JSON arguments and answer of an evidence call into references, arguments, results,
 * status and phase on the caller's TraceEvent. Both texts are parsed first, and one that cannot be
 * used becomes an empty optional, from which the lookups yield empty text or zero. A refused call,
 * whose answer is empty, is therefore described from its arguments alone.
 */
#include "mcp/tools/trace/EvidenceTrace.h"

#include <optional>

#include "ai/trace/TraceRecords.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"

namespace qv::mcp {

namespace {

// Empty text, text that does not parse within the limits and JSON whose root is not an object all
// end as nullopt.
std::optional<JsonNode> evidenceDocument(std::string_view json) {
  if (json.empty()) return std::nullopt;
  JsonParseResult parsed = parseJson(utf8ToUtf16(json), kDefaultJsonLimits);
  if (!parsed.node || parsed.node->kind != JsonKind::Object) return std::nullopt;
  return std::move(*parsed.node);
}

std::u16string evidenceText(const std::optional<JsonNode>& document, std::u16string_view name) {
  return document ? JsonNode::textAt(&*document, {name}) : std::u16string();
}

std::size_t evidenceCount(const std::optional<JsonNode>& document, std::u16string_view name) {
  const JsonNode* node = document ? JsonNode::find(&*document, name) : nullptr;
  return node && node->kind == JsonKind::Array ? node->children.size() : 0;
}

// Drops "0" as well as empty values, so a count of a missing or empty array leaves no row.
void addEvidencePair(TracePairs& pairs, std::u16string name, std::u16string value) {
  if (!value.empty() && value != u"0") pairs.emplace_back(std::move(name), std::move(value));
}

// Keeps kind and id unique within the event: a repeated reference is ignored, and the first label
// and role stay.
void addEvidenceRef(TraceEvent& event, std::u16string kind, std::u16string id, std::u16string label,
                    std::u16string role) {
  if (id.empty()) return;
  for (const TraceRef& ref : event.refs)
    if (ref.kind == kind && ref.id == id) return;
  event.refs.push_back({std::move(kind), std::move(id), std::move(label), std::move(role)});
}

}  // namespace

void describeEvidenceCall(bool save, std::string_view arguments, std::string_view answer, TraceEvent& event) {
  const std::optional<JsonNode> args = evidenceDocument(arguments);
  const std::optional<JsonNode> got = evidenceDocument(answer);
  std::u16string packageId = evidenceText(got, u"packageId");
  // The answer's id wins; the argument steps in when the answer has none, as after a refusal.
  if (packageId.empty()) packageId = evidenceText(args, u"packageId");
  if (!packageId.empty()) {
    event.activity = u"evidence:" + packageId;
    addEvidenceRef(event, u"evidence", packageId, u"Evidence " + packageId, save ? u"created" : u"read");
  }
  // The arguments worth auditing replace the raw list the call's event started with: a note or a
  // destination is the client's text, counts say what was asked.
  event.args.clear();
  const std::u16string searchId = evidenceText(args, u"searchId");
  addEvidencePair(event.args, u"searchId", searchId);
  addEvidenceRef(event, u"search", searchId, u"Search #" + searchId, u"preserved");
  addEvidencePair(event.args, u"results", asciiToUtf16(std::to_string(evidenceCount(args, u"results"))));
  addEvidencePair(event.args, u"evidenceRefs",
                  asciiToUtf16(std::to_string(evidenceCount(args, u"evidenceRefs"))));
  const std::u16string before = evidenceText(args, u"contextRecordsBefore");
  // The pair becomes one row, so 5 and 2 read "5 before / 2 after".
  if (!before.empty()) {
    const std::u16string after = evidenceText(args, u"contextRecordsAfter");
    event.args.emplace_back(u"context", before + u" before / " + after + u" after");
  }
  const std::u16string state = evidenceText(got, u"state");
  if (!state.empty()) event.results.emplace_back(u"state", state);
  // A state other than these three leaves the status the event came with.
  if (state == u"capturing")
    event.status = TraceStatus::running;
  else if (state == u"failed")
    event.status = TraceStatus::failed;
  else if (state == u"cancelled")
    event.status = TraceStatus::cancelled;
  // A refused call began nothing.
  if (save && !answer.empty())
    event.phase = u"start";
  else if (!save && state == u"capturing")
    event.phase = u"poll";
  const std::pair<std::u16string_view, std::u16string_view> results[] = {
      {u"hits", u"hits"},
      {u"completeness", u"completeness"},
      {u"archiveSha256", u"archive SHA-256"},
      {u"verdict", u"verdict"},
      {u"failureCode", u"failure"}};
  for (const auto& [member, name] : results) {
    const std::u16string value = evidenceText(got, member);
    if (!value.empty()) event.results.emplace_back(std::u16string(name), value);
  }
  // This comes after the state has been judged because it replaces that status: a package that is
  // "capturing" and "partial" ends as incomplete, not running.
  if (evidenceText(got, u"completeness") == u"partial") event.status = TraceStatus::incomplete;
}

}  // namespace qv::mcp
