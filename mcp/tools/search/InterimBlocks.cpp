/*
 * Names open documents by sourceIds that carry a part of the instance id, resolves such names back
 * to document ids, and writes the small JSON objects by which answers point at a record, an event
 * or a time. The writers append one whole object to a JsonOut the caller owns, so the caller must
 * have placed the key or array position first. findSource and searchByNumber report failure
 * through the ToolOutcome passed in, with an error that tells the client what to do next.
 */
#include "mcp/tools/search/InterimBlocks.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/text/Utf.h"
#include "core/time/TimeText.h"
#include "search/service/SearchService.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

constexpr std::u16string_view kSourceIdForm =
    u"A sourceId looks like \"src-1a2b3c4d-3\" (from varnek_list_sources).";

// Both directions build the prefix here, so a name made by sourceIdOf is accepted by findSource as
// long as the instance id stays the same. An instance id shorter than 8 characters is used whole,
// since substr only cuts at the end.
std::u16string runPrefix(const InvestigationEnvironment& environment) {
  return u"src-" + environment.instanceId.substr(0, 8) + u"-";
}

}  // namespace

std::u16string sourceIdOf(const InvestigationEnvironment& environment, std::uint32_t documentId) {
  return runPrefix(environment) + utf8ToUtf16(std::to_string(documentId));
}

std::optional<std::uint32_t> findSource(const InvestigationEnvironment& environment, Workspace* workspace,
                                        std::u16string_view sourceId, ToolOutcome& outcome) {
  // Shape comes first, then the run, then the number, so that each failure gets its own message.
  // Text that is no sourceId at all must not be reported as one from an earlier run.
  if (!sourceId.starts_with(u"src-") || sourceId.size() > 64) {
    outcome = makeToolError("invalid_arguments", std::u16string(kSourceIdForm));
    return std::nullopt;
  }
  const std::u16string prefix = runPrefix(environment);
  if (!sourceId.starts_with(prefix)) {
    outcome = makeToolError("source_not_found",
                            u"This sourceId is from an earlier Varnek run (Varnek was restarted "
                            u"since) - list the sources again.");
    return std::nullopt;
  }
  // With an instance id starting "1a2b3c4d" the prefix has 4 + 8 + 1 = 13 characters, so
  // "src-1a2b3c4d-3" leaves "3" and the number 3.
  const std::u16string_view digits = sourceId.substr(prefix.size());
  std::uint64_t number = 0;
  // At most 18 digits are taken, because the largest such number, just under 10^18, still fits 64
  // bits and the loop below cannot overflow. A longer text is invalid from the start and is never
  // added up.
  bool valid = !digits.empty() && digits.size() <= 18;
  for (const char16_t c : digits) {
    // Once false, valid stays false, so one wrong character anywhere rejects the whole text and
    // stops the adding up.
    valid = valid && c >= u'0' && c <= u'9';
    if (valid) number = number * 10 + static_cast<std::uint64_t>(c - u'0');
  }
  if (!valid) {
    outcome = makeToolError("invalid_arguments", std::u16string(kSourceIdForm));
    return std::nullopt;
  }
  // The cast drops the high bits: 4294967297 would become 1 and name another document. The lookup
  // therefore also requires the uncast number to be within 32 bits. A null workspace ends in the
  // same source_not_found answer as a closed document.
  const auto id = static_cast<std::uint32_t>(number);
  if (workspace && number <= UINT32_MAX &&
      (workspace->findEntryById(id) || workspace->findEntry(id) || workspace->documentById(id)))
    return id;
  outcome = makeToolError(
      "source_not_found",
      u"No source with this id is open in Varnek any more (it was closed) - list the sources again.");
  return std::nullopt;
}

// The generation goes with the offsets because a byte position is only meaningful for the content
// it was taken from.
void writeRecordRef(JsonOut& out, const InvestigationEnvironment& environment, std::uint32_t documentId,
                    std::uint64_t generation, std::uint64_t recordStart, std::uint64_t lineStart) {
  out.beginObject().textMember("kind", "record").member("sourceId", sourceIdOf(environment, documentId));
  out.numberMember("generation", generation).numberMember("recordStart", recordStart);
  out.numberMember("lineStart", lineStart).endObject();
}

// Points at a record through the search and the index of its source, not through a sourceId, so it
// also works for a file that no tab shows.
void writeSearchedRecordRef(JsonOut& out, std::uint64_t searchId, std::int32_t source,
                            std::uint64_t recordStart, std::uint64_t lineStart) {
  out.beginObject().textMember("kind", "record").numberMember("searchId", searchId);
  out.intMember("source", source).numberMember("recordStart", recordStart);
  out.numberMember("lineStart", lineStart).endObject();
}

void writeEventRef(JsonOut& out, const InvestigationEnvironment& environment, std::uint32_t documentId,
                   std::uint64_t generation, std::uint64_t recordId, std::uint64_t sequence) {
  out.beginObject().textMember("kind", "event").member("sourceId", sourceIdOf(environment, documentId));
  out.numberMember("generation", generation).numberMember("recordId", recordId);
  out.numberMember("sequence", sequence).endObject();
}

// Each path closes the object with a kind. The default branch writes "none" without a value, so a
// reader must look at the kind before it asks for the value.
void writeTimeTarget(JsonOut& out, const RecordTime& time) {
  out.beginObject();
  switch (time.kind) {
    case TimeKind::instant:
      out.textMember("kind", "absolute").member("value", formatTimeWithMillis(time));
      break;
    case TimeKind::local:
      out.textMember("kind", "local").member("value", formatTimeWithMillis(time));
      break;
    case TimeKind::timeOfDay:
      out.textMember("kind", "timeOfDay").member("value", formatTimeWithMillis(time));
      break;
    default:
      out.textMember("kind", "none");
      break;
  }
  out.endObject();
}

// Explains a missing search in two forms: a sentence for the reader and a details object with
// state, reason and limits. The closures are searched from the back, so the latest entry for the
// number decides if there are several.
void searchByNumber(ToolOutcome& outcome, Workspace& workspace, std::uint64_t number) {
  const SearchService& service = workspace.searchService();
  JsonOut details;
  details.beginObject().numberMember("searchId", number);
  std::string message;
  const auto closure =
      std::find_if(service.closures.rbegin(), service.closures.rend(),
                   [number](const ClosureRecord& record) { return record.session == number; });
  if (closure != service.closures.rend()) {
    // A closure by the user is the starting assumption. The branches below replace reason, state
    // and message together, so a closure reason without a branch of its own is reported as closed
    // by the user.
    std::string_view reason = "closedByUser";
    std::string_view state = "closed";
    message = fmt::format("Search #{} was closed by the user in Varnek - search again.", number);
    if (closure->reason == ClosureReason::keptSessionsLimit ||
        closure->reason == ClosureReason::aiClientUnpinnedLimit) {
      reason =
          closure->reason == ClosureReason::keptSessionsLimit ? "keptSessionsLimit" : "aiClientUnpinnedLimit";
      state = "evicted";
      message = fmt::format(
          "Search #{} was closed to make room for a newer search (an AI client keeps its newest {} unpinned "
          "searches; Varnek keeps {} in all). Search again - and pin (varnek_pin_search) the searches an "
          "investigation still needs.",
          number, 5, service.keepLimit);
    } else if (closure->reason == ClosureReason::replacedNotRun) {
      reason = "replacedByItsRun";
      state = "replaced";
      message = fmt::format(
          "Search #{} was a restored search replaced by its run - varnek_get_search lists the "
          "current ones.",
          number);
    }
    details.textMember("state", state).textMember("reason", reason);
    details.textMember("closedAt", formatIsoUtc(closure->time));
    // Zero stands for no session that took the place, and the member is then left out.
    if (closure->forSession != 0) details.numberMember("closedForSearchId", closure->forSession);
  } else {
    details.textMember("state", "unknown");
    message = fmt::format(
        "There is no search #{} in this Varnek run (never started here, or closed before Varnek "
        "remembers - an unpinned search does not survive a restart) - search again.",
        number);
  }
  // The limits and the pin hint are written for unknown numbers too. The 5 here and the 5 in the
  // eviction message are separate literals, so a change has to reach both.
  details.numberMember("aiClientUnpinnedLimit", 5).numberMember("keptSessionsLimit", service.keepLimit);
  details.textMember("toKeepASearch", "varnek_pin_search").endObject();
  outcome = makeToolError("not_found", utf8ToUtf16(message));
  // The details are attached after makeToolError, since the assignment of a new outcome would
  // replace them. The object is already ended at this point, so its text is complete when it is
  // moved out.
  outcome.details = std::move(details.text);
}

}  // namespace qv::mcp::detail
