/*
 * Turns a request for an evidence package into an EvidenceCaptureRequest: the sources to read, the
 * hits in them, the search's scope and the first manifest fields. A Builder runs the steps in a
 * fixed order over one shared result; a step that fails keeps a sentence and ends the build.
 * Search hits and references come first, correlated sources join them, and the size estimate comes
 * last, when the counts are final. Sources are kept in vectors and found again by index through
 * maps, so several hits in one file share one source.
 */
#include "evidence/request/CaptureRequestBuilder.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <variant>

#include "core/base/Format.h"
#include "core/json/JsonParser.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/rows/EventRowsShared.h"
#include "eventlog/session/EventLogSession.h"
#include "evidence/capture/EvidenceCaptureJob.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/request/CaptureScopeOfSearch.h"
#include "evidence/request/CaptureSourcesOfTabs.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "search/definitionjson/SearchDefinitionJson.h"
#include "search/describe/DefinitionDescription.h"
#include "search/inventory/SearchScopeReader.h"
#include "search/service/SearchLease.h"
#include "search/service/SearchService.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/descriptor/EventLogSource.h"
#include "workspace/model/Workspace.h"

namespace qv {

namespace {

// The first two equal the numbers in kManifestJsonLimits. If they drift apart, a package could be
// accepted here whose manifest cannot be parsed afterwards.
constexpr std::uint64_t kMaxJsonValues = 250'000;
constexpr std::uint64_t kMaxManifestChars = 16'777'216;
constexpr std::uint64_t kMaxArchiveFiles = 10'000;

std::u16string_view stateName(SessionState state) {
  switch (state) {
    case SessionState::completed:
      return u"completed";
    case SessionState::incomplete:
      return u"incomplete";
    case SessionState::cancelled:
      return u"cancelled";
    case SessionState::failed:
      return u"failed";
    // Both give "not run". addSearch refuses a running search before it asks for the name.
    case SessionState::notRun:
    case SessionState::running:
      break;
  }
  return u"not run";
}

// Takes both separators, as a path may mix them: "C:\logs/System.evtx" gives "System.evtx". A text
// without a separator comes back whole.
std::u16string fileNameOf(std::u16string_view path) {
  const std::size_t cut = path.find_last_of(u"/\\");
  return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

// A search definition as its own writer made it: within what its reader takes.
constexpr JsonLimits kDefinitionLimits{524'288, 24, 4'096};

// Folds ASCII letters alone, so ".EVTX" matches whatever the locale.
bool endsWithEvtx(std::u16string_view text) {
  if (text.size() < 5) return false;
  std::u16string tail(text.substr(text.size() - 5));
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; });
  return tail == u".evtx";
}

// Good for one build: the steps move values out of `asked_`, and build() moves the result out of
// `out_`.
class Builder {
 public:
  Builder(const EvidenceRequestContext& context, EvidencePackageRequest& asked, Workspace& workspace)
      : context_(context), asked_(asked), workspace_(workspace) {}

  Checked<EvidenceCaptureRequest> build() {
    stamp();
    // The user's rules must be loaded before addSearch, which redacts the query and the definition
    // with them.
    if (!loadRules() || !checkContext()) return refusal();
    // A whole file is a single source without hits, so the steps for hits, correlated sources and
    // size are passed over.
    if (asked_.wholeFile) {
      if (!addWholeFile()) return refusal();
      return std::move(out_);
    }
    if (asked_.searchId != 0 && !addSearch()) return refusal();
    // The order matters. References are numbered after the search's hits, checkSomethingToSave
    // must count hits before other sources join, and addCorrelated must find the tabs that already
    // hold hits.
    if (!addReferences() || !checkSomethingToSave() || !addCorrelated()) return refusal();
    addEventLogs();
    if (!addMetricSets() || !checkBudget()) return refusal();
    // Taken last, so a refused request leaves no lease behind.
    if (asked_.searchId != 0) out_.searchLease = workspace_.searchService().lease(asked_.searchId);
    return std::move(out_);
  }

 private:
  // The steps answer false after refuse() has kept their sentence.
  bool refuse(std::u16string sentence) {
    refusal_ = std::move(sentence);
    return false;
  }
  // Moves the sentence out, so it is good for one call, in the return that ends the build.
  Refusal refusal() { return Refusal{std::move(refusal_)}; }

  void stamp() {
    EvidenceManifest& m = out_.manifest;
    // The clock is read once; the package id is made from the same instant that the manifest shows
    // as its creation time.
    m.created = preciseNow();
    m.packageId = newEvidencePackageId(m.created);
    m.createdBy = {asked_.createdBy.requestedBy, asked_.createdBy.via, asked_.createdBy.client};
    m.origin = {context_.nodeId, context_.instanceId};
    m.product = {context_.version, context_.commit};
    // A longer note is cut, not refused.
    m.note = asked_.note.substr(0, kMaxPackageNoteChars);
    m.linkedIncident = asked_.linkedIncident;
    m.schemaVersion = 2;
    m.context.recordsBefore = asked_.recordsBefore;
    m.context.recordsAfter = asked_.recordsAfter;
    m.context.timeBeforeMs = asked_.timeBeforeMs;
    m.context.timeAfterMs = asked_.timeAfterMs;
    m.context.parsedRecords = asked_.parsedRecords;
    m.investigation.present = asked_.investigation;
    m.investigation.id = asked_.investigationId;
    m.investigation.origin = asked_.investigationOrigin;
    m.investigation.accessPolicy = asked_.accessPolicy;
    m.investigation.activityEmbedded = false;
    out_.activity = std::move(asked_.activity);
    out_.copyFolder = asked_.copyFolder;
    // The caller's own reason wins, then "search", then "manual". addWholeFile replaces whichever
    // was chosen with "full-file".
    m.reason = !asked_.reason.empty() ? asked_.reason
               : asked_.searchId != 0 ? std::u16string(u"search")
                                      : std::u16string(u"manual");
  }

  bool loadRules() {
    // Without a callback there are no user rules, and that is no error. A callback that fails
    // stops the build, since saving would leave out redactions the user asked for.
    if (!context_.redactionRules) return true;
    Checked<std::vector<RedactionRule>> rules = context_.redactionRules();
    if (!rules)
      return refuse(u"Capture failed due to a redaction error: " + rules.problem() +
                    u" - fix or remove the redaction rules file; no package is saved without its rules.");
    out_.userRules = std::move(*rules);
    return true;
  }

  // The search goes into the package as it was asked: a secret it looked for (a leaked key searched for
  // where it was used) is redacted there as it is in the records, by the rules that apply to every source.
  bool redactSearch(decltype(EvidenceManifest::search)& search) {
    Checked<RedactionSet> rules = compileRedactionRules(out_.userRules, u"", u"");
    if (!rules) return refuse(u"Capture failed due to a redaction error: " + rules.problem());
    redactTextBlock(search.query, *rules);
    if (search.definition.empty()) return true;
    // Parsed so that the redaction works on the string values and not on the JSON text, where a
    // replacement could damage quotes or escapes. The text is then written anew from the changed
    // tree.
    JsonParseResult parsed = parseJson(search.definition, kDefinitionLimits);
    if (!parsed.node) {
      search.definition.clear();  // nothing of it is kept unchecked
      return true;
    }
    redactStrings(*parsed.node, *rules);
    search.definition = JsonNode::toText(*parsed.node);
    return true;
  }

  // Walks the tree depth first and changes string nodes in place; numbers and flags keep their
  // values.
  static void redactStrings(JsonNode& node, RedactionSet& rules) {
    if (node.kind == JsonKind::String) {
      redactTextBlock(node.text, rules);
      rules.clearCarriedState();  // each text stands alone
    }
    for (JsonNode& child : node.children) redactStrings(child, rules);
  }

  bool checkContext() {
    if (asked_.recordsBefore > kMaxContextRecords || asked_.recordsAfter > kMaxContextRecords)
      return refuse(format(u"At most {} records of context on each side.", kMaxContextRecords));
    // Both ends are allowed: 0 and exactly kMaxContextMs pass, a negative time does not. The
    // sentence divides by 3,600,000, the milliseconds in an hour.
    const auto outside = [](std::int64_t ms) { return ms < 0 || ms > kMaxContextMs; };
    if (outside(asked_.timeBeforeMs) || outside(asked_.timeAfterMs))
      return refuse(format(u"A time context is 0 to {} hours on each side.", kMaxContextMs / 3'600'000));
    return true;
  }

  bool addWholeFile() {
    // Checked before the file is looked up, so a mixed request gets this sentence even when the
    // file is not open.
    if (asked_.searchId != 0 || !asked_.references.empty())
      return refuse(u"A whole file is saved on its own - without a search or references.");
    DocumentSession* document = workspace_.findEntryById(asked_.wholeFileSource);
    if (document == nullptr)
      return refuse(
          u"Name an open file (its sourceId) - a whole file is saved only from what Varnek has open.");
    if (std::u16string problem = unreadable(*document); !problem.empty())
      return refuse(u"The file cannot be read: " + problem);
    addDocument(*document, u"file");
    out_.wholeFile = true;
    out_.manifest.reason = u"full-file";
    return true;
  }

  // Why the open document cannot be read for a capture; empty when it can.
  static std::u16string unreadable(const DocumentSession& document) {
    // An open document whose format is still being detected is refused too, as its records cannot
    // be told apart yet.
    if (!document.isOpen()) return u"it is not open any more";
    if (!document.format()) return u"its format is not known yet";
    return {};
  }

  // Adds a document once and returns its index from then on. The first role stays: a file that
  // came in with hits remains "hits" when it is also named as correlated. Callers get an index
  // because a later push_back may move the vector's elements.
  std::size_t addDocument(const DocumentSession& document, std::u16string role) {
    const auto known = fileOfDocument_.find(document.id());
    if (known != fileOfDocument_.end()) return known->second;
    EvidenceCaptureSource source = fileSourceOfTab(document, std::move(role));
    if (context_.sourceId) source.sourceId = context_.sourceId(document.id());
    out_.sources.push_back(std::move(source));
    fileOfDocument_.emplace(document.id(), out_.sources.size() - 1);
    return out_.sources.size() - 1;
  }

  // The same arrangement as addDocument, keyed by the tab's number in the workspace.
  std::size_t addEventTab(const EventLogSession& tab, std::uint32_t number, std::u16string role) {
    const auto known = eventOfTab_.find(number);
    if (known != eventOfTab_.end()) return known->second;
    EvidenceEventSource log = eventSourceOf({}, eventChannelDisplayName(tab.source()), &tab, std::move(role));
    out_.eventSources.push_back(std::move(log));
    eventOfTab_.emplace(number, out_.eventSources.size() - 1);
    return out_.eventSources.size() - 1;
  }

  // A searched file that is no longer open as it was searched: the capture finds it again by its
  // identity, or reports it.
  std::size_t addRecordedFile(const SourceRecord& record) {
    // Does not look for an earlier entry itself; resolve() remembers its answer and so calls it
    // once for a search source.
    EvidenceCaptureSource source;
    source.name = record.displayName;
    source.formatId = record.formatId;
    source.lengthAtCapture = record.size;
    source.generation = record.contentGeneration;
    if (record.isArchiveMember()) {
      // A member of an archive is found through its container, so the path and the identity are
      // those of the archive, while `member` says which entry to read.
      source.member = record.memberRef();
      source.path = record.archivePath;
      source.identity = record.containerIdentity;
    } else {
      source.path = record.path;
      source.identity = record.identity;
      // Read as its open tab reads it, else line by line.
      if (DocumentSession* document = workspace_.findEntryById(static_cast<std::uint32_t>(record.documentId));
          document != nullptr && document->format()) {
        source.format = document->format();
        source.encoding = document->encoding();
      } else {
        // No tab holds it: line by line until the capture finds the file and detects its format again.
        source.format = makeSharedFormatContext(makeFormatContext(kFormatText, {}, {}));
        // Set just when no open tab supplies a format. The text format above is then a stand-by,
        // and the search's own probe options go along, so that detecting again starts from the
        // settings the search used.
        source.findOnDisk = true;
        if (const auto session = workspace_.searchService().findSession(asked_.searchId))
          source.probeOptions = session->openOptions.probe;
      }
    }
    out_.sources.push_back(std::move(source));
    return out_.sources.size() - 1;
  }

  // Counted anew from the sources on each call, so there is no separate total to keep in step.
  // Results that could not be captured are not in it.
  std::size_t hitCount() const {
    std::size_t count = 0;
    for (const EvidenceCaptureSource& source : out_.sources) count += source.hits.size();
    for (const EvidenceEventSource& log : out_.eventSources) count += log.hits.size();
    return count;
  }

  bool addSearch() {
    SearchService& searches = workspace_.searchService();
    const std::uint64_t id = asked_.searchId;
    const std::optional<SessionSummary> summary = searches.summaryText(id);
    // The session and its summary are both needed; a search that lacks either counts as gone.
    if (!searches.findSession(id) || !summary)
      return refuse(
          format(u"There is no search #{} in Varnek any more (closed or evicted) - search again, or pin "
                 u"searches you "
                 u"want to keep.",
                 id));
    // The results of a running search still change, so its counts and pages would not belong
    // together.
    if (summary->state == SessionState::running)
      return refuse(format(
          u"Search #{} is still running - wait for it to finish (or cancel it), then save its evidence.",
          id));
    EvidenceManifest& m = out_.manifest;
    m.search.searchId = id;
    // A search made from a definition (the builder, an AI client) has no typed text: its query is the
    // definition's own description, never the result summary.
    m.search.query = summary->request.query.text;
    // Typed text has precedence. The description stands in when the text is empty and the search
    // has a definition.
    if (m.search.query.empty() && summary->request.definition)
      m.search.query = describeDefinition(*summary->request.definition);
    if (const Checked<SearchDefinition> definition = searches.draftOfSession(id))
      m.search.definition = writeSearchDefinitionJson(*definition);
    // Must follow the filling of both fields, as it redacts them in place. A failure refuses the
    // package, so neither is written as it was typed.
    if (!redactSearch(m.search)) return false;
    const std::u16string state(stateName(summary->state));
    const bool completed = summary->state == SessionState::completed;
    // Matches found, which can exceed the results stored: a truncated search may have found 12,000
    // and stored 10,000.
    const std::uint64_t matches = summary->totals.counters[scan::Counter::matches];
    if (summary->truncated || !completed)
      m.limitations.push_back(
          format(u"Search #{} is {} - it may not have found every match ({} found, {} stored).", id,
                 summary->truncated ? u"truncated" : u"not complete", matches, summary->stored));
    if (!completed)
      out_.searchReasons.push_back(format(u"search #{} is {}{}", id, state,
                                          summary->statusText.empty() ? u"" : u": " + summary->statusText));
    // Said when the caller wanted every result. Whoever picked result indexes chose a part and
    // misses nothing by the cut.
    if (summary->truncated && asked_.resultIndexes.empty())
      out_.searchReasons.push_back(format(
          u"search #{} found {} matches and stores {} - the others are not in this package (narrow the "
          u"search)",
          id, matches, summary->stored));
    // The scope is read before the hits but attached after them, because its lines can be tied to
    // sources only when collectHits has given those their places.
    std::optional<EvidenceScope> scope;
    if (const std::shared_ptr<SearchScopeReader> reader = searches.resultsForCapture(id)) {
      scope = evidenceScopeOf(*reader);
      hasScope_ = true;
      m.scope.present = true;
      m.scope.artifact = "scope/sources.jsonl";
      m.scope.inventory = scope->inventory;
      m.scope.searchState = state;
      m.scope.message = summary->statusText;
      m.scope.matches = matches;
      m.scope.stored = summary->stored;
      m.scope.truncated = summary->truncated;
    }
    // Must be set before collectHits, which uses it as the end of its loop; checkSomethingToSave
    // reads it later.
    storedResults_ = summary->stored;
    collectHits();
    if (scope) {
      out_.scope = std::move(scope->lines);
      // Both maps use the search's own source key, which joins a captured source to its scope
      // line. A source without a line is left as it is.
      for (const auto& [key, at] : fileOfSearchSource_)
        if (const auto line = scope->lineOfSource.find(key); line != scope->lineOfSource.end())
          out_.sources[at].scopeEntry = line->second;
      for (const auto& [key, at] : eventOfSearchSource_)
        if (const auto line = scope->lineOfSource.find(key); line != scope->lineOfSource.end())
          out_.eventSources[at].scopeEntry = line->second;
    }
    return true;
  }

  // A searched event log that no tab holds any more: a saved log is read again from its file.
  std::optional<std::size_t> addEventFile(const SourceRecord& record) {
    const std::optional<EventLogSource> parsed = parseEventLogSourceText(record.path);
    // Only a saved log can be read again by its path. For any other kind the caller records a
    // closed tab.
    if (!parsed || parsed->kind != EventLogSourceKind::LogFile) return std::nullopt;
    out_.eventSources.push_back(eventSourceOf(
        record.path, record.displayName.empty() ? eventChannelDisplayName(*parsed) : record.displayName,
        nullptr, u"hits"));
    return out_.eventSources.size() - 1;
  }

  // Whether the open document is still what the search read: the same generation of the same file,
  // holding at least the bytes searched.
  static bool stillSearched(const DocumentSession* document, const SourceRecord& record) {
    if (document == nullptr || !document->isOpen() || !document->format()) return false;
    // Growth is allowed, shrinking is not: with 1,000 bytes searched, a file of 1,200 bytes in the
    // same generation passes and one of 900 does not.
    if (document->generation() != record.contentGeneration || document->size() < record.size) return false;
    // A default identity means that none is known. The comparison then does not count against the
    // document, and generation and size decide.
    return record.identity == FileIdentity{} || document->identity() == FileIdentity{} ||
           document->identity() == record.identity;
  }

  // The package source of one search source, added the first time it is asked for; nothing when the
  // result cannot be captured.
  struct Resolved {
    bool event = false;
    std::size_t index = 0;            // SIZE_MAX: an event tab that was closed
    DocumentSession* open = nullptr;  // the open document the search read, which knows line numbers
  };
  // Has three kinds of answer: nothing when the search has no record of the source, an event with
  // index SIZE_MAX when its tab is gone, and otherwise a valid index. Each is remembered, the
  // empty one too, so thousands of hits in one source cost one lookup.
  std::optional<Resolved> resolve(std::int32_t key) {
    if (const auto known = resolved_.find(key); known != resolved_.end()) return known->second;
    std::optional<Resolved> answer;
    const std::optional<SourceRecord> record = workspace_.searchService().sourceRecord(asked_.searchId, key);
    if (record) {
      const auto number = static_cast<std::uint32_t>(record->documentId);
      if (record->event) {
        // A number of 0 is not looked up: the source then counts as having no open tab.
        if (EventLogSession* tab = number != 0 ? workspace_.findEntry(number) : nullptr) {
          answer = Resolved{true, addEventTab(*tab, number, u"hits"), nullptr};
          eventOfSearchSource_.emplace(key, answer->index);
        } else if (const std::optional<std::size_t> file = addEventFile(*record)) {
          answer = Resolved{true, *file, nullptr};
          eventOfSearchSource_.emplace(key, *file);
        } else {
          // Left out of eventOfSearchSource_ on purpose: addSearch indexes eventSources with the
          // values of that map, and SIZE_MAX is no index.
          answer = Resolved{true, SIZE_MAX, nullptr};
        }
      } else {
        DocumentSession* document = number != 0 ? workspace_.findEntryById(number) : nullptr;
        if (stillSearched(document, *record)) {
          // `document` goes into the answer so that collectHits can ask it for line numbers; the
          // other branches have none to give.
          answer = Resolved{false, addDocument(*document, u"hits"), document};
          // Appended since the search: not part of what it found.
          EvidenceCaptureSource& source = out_.sources[answer->index];
          // With 1,000 bytes searched and 1,200 there now, the capture ends at 1,000. Taking the
          // smaller value also keeps a shorter length that was set before.
          source.lengthAtCapture = std::min(source.lengthAtCapture, record->size);
        } else {
          answer = Resolved{false, addRecordedFile(*record), nullptr};
        }
        fileOfSearchSource_.emplace(key, answer->index);
      }
    }
    resolved_.emplace(key, answer);
    return answer;
  }

  // Walks the stored results page by page and files each wanted one under its source. Results it
  // leaves out because a tab was closed or the cap was reached are reported at the end, both in
  // the manifest and in searchReasons.
  void collectHits() {
    SearchService& searches = workspace_.searchService();
    // An empty set means that every stored result is wanted.
    const std::set<std::uint64_t> chosen(asked_.resultIndexes.begin(), asked_.resultIndexes.end());
    std::size_t collected = 0, closedTabs = 0;
    bool full = false;
    for (std::uint64_t offset = 0; offset < storedResults_ && !full;) {
      const SearchService::HitPage page = searches.viewPage(asked_.searchId, offset);
      // An empty page ends the loop; without this, `offset` would stop growing and the loop would
      // never end.
      if (page.hits.empty()) break;
      for (const ResultEntry& result : page.hits) {
        if (!chosen.empty() && chosen.count(result.index) == 0) continue;
        // Reached by a wanted result beyond the cap, so a search with exactly kMaxPackageHits
        // results is not reported as cut.
        if (collected == kMaxPackageHits) {
          full = true;
          break;
        }
        const std::optional<Resolved> source = resolve(result.source);
        if (!source) continue;
        EvidenceCaptureHit hit;
        hit.resultIndex = result.index;
        hit.time = result.time;
        if (source->event) {
          // Counted apart and not towards the cap, so results that cannot be captured take no
          // place from those that can.
          if (source->index == SIZE_MAX) {
            ++closedTabs;
            continue;
          }
          hit.recordId = result.eventId;
          out_.eventSources[source->index].hits.push_back(hit);
        } else {
          hit.recordStart = result.recordStart;
          hit.lineStart = result.lineStart;
          hit.matchBegin = result.begin;
          hit.matchEnd = result.end;
          if (source->open != nullptr)
            hit.line = source->open->lineNumberAt(result.recordStart).value_or(0);
          else if (result.lineStart == result.recordStart)
            hit.line = result.line;  // numbered by the search, which counts the hit's own line
          out_.sources[source->index].hits.push_back(hit);
        }
        ++collected;
      }
      // Advances by the full page, including results that were skipped, since `offset` counts
      // stored results and not collected ones.
      offset += page.hits.size();
    }
    EvidenceManifest& m = out_.manifest;
    if (closedTabs != 0) {
      std::u16string text = format(u"{} event result{} could not be captured: the event tab was closed",
                                   closedTabs, closedTabs == 1 ? u"" : u"s");
      // Copied here and moved in the next statement; the other way round, the manifest would get
      // an emptied text.
      m.limitations.push_back(text);
      out_.searchReasons.push_back(std::move(text));
    }
    if (full) {
      std::u16string text = format(u"At most {} hits per package: the first {} results were kept.",
                                   kMaxPackageHits, kMaxPackageHits);
      m.limitations.push_back(text);
      out_.searchReasons.push_back(std::move(text));
    }
  }

  bool addReferences() {
    for (const EvidenceReference& reference : asked_.references) {
      // The number of hits so far becomes the reference's result index: without a search,
      // references are numbered 0, 1, 2.
      const std::size_t count = hitCount();
      if (count >= kMaxPackageHits) break;
      EvidenceCaptureHit hit;
      hit.resultIndex = count;
      if (reference.isEvent) {
        EventLogSession* tab = workspace_.findEntry(reference.sourceNumber);
        if (tab == nullptr) return refuse(u"An event reference names an event tab that is not open.");
        hit.recordId = reference.eventRow;
        // The time is filled in when the tab still holds the row; otherwise the hit goes in by its
        // record id alone. The lock covers both finding and reading the row, because its position
        // is valid only while the rows do not change.
        if (const std::shared_ptr<EventRowsShared>& rows = tab->rows()) {
          std::shared_lock lock(rows->lock);
          if (const auto row = findEventRow(*rows, reference.eventRow))
            hit.time = {TimeKind::instant, rows->row(*row).timeCreated};
        }
        out_.eventSources[addEventTab(*tab, reference.sourceNumber, u"hits")].hits.push_back(hit);
        continue;
      }
      DocumentSession* document = workspace_.findEntryById(reference.sourceNumber);
      // The generation must match, since the offsets of a reference point into that one content;
      // in a replaced file they would mark unrelated bytes.
      if (document == nullptr || !document->isOpen() || document->generation() != reference.generation)
        return refuse(
            u"A record reference names a file that is closed or has changed since (rotated, truncated or "
            u"replaced) - search again.");
      hit.recordStart = reference.recordStart;
      hit.lineStart = reference.lineStart;
      hit.line = document->lineNumberAt(reference.recordStart).value_or(0);
      out_.sources[addDocument(*document, u"hits")].hits.push_back(hit);
    }
    return true;
  }

  // Tells "nothing found" from "nothing usable". A package without hits is allowed just for a
  // search that stored no result, with no indexes or references asked for, and whose scope could
  // be read.
  bool checkSomethingToSave() {
    if (hitCount() != 0) return true;
    if (asked_.searchId == 0) return refuse(u"Name a search (searchId) or evidence references.");
    if (storedResults_ != 0 || !asked_.resultIndexes.empty() || !asked_.references.empty() || !hasScope_)
      return refuse(u"The search has no result to save (or none of the results asked for).");
    // Correlated sources are placed around the times of hits, and here there are none.
    if (!asked_.correlatedSources.empty() || !asked_.eventLogs.empty() || !asked_.metricSets.empty())
      return refuse(
          u"A search that found nothing has no time to place correlated sources in - save it on its own (its "
          u"scope is the evidence).");
    out_.nothingFound = true;
    return true;
  }

  bool addCorrelated() {
    // A number is tried as an open file first and as an event tab second. One that is neither
    // refuses the whole request, so no named source goes missing unnoticed.
    for (const std::uint32_t number : asked_.correlatedSources) {
      if (DocumentSession* document = workspace_.findEntryById(number); document != nullptr) {
        addDocument(*document, u"correlated");
      } else if (EventLogSession* tab = workspace_.findEntry(number); tab != nullptr) {
        if (const auto known = eventOfTab_.find(number); known != eventOfTab_.end())
          out_.eventSources[known->second].role = u"hits";
        else
          addEventTab(*tab, number, u"correlated");
      } else {
        return refuse(u"A correlated source is not an open file or event tab (varnek_list_sources).");
      }
    }
    return true;
  }

  // Logs named by text are added without a tab and without a search for an open one. A path ending
  // in ".evtx" is shown by its file name, any other text as it stands.
  void addEventLogs() {
    for (const std::u16string& text : asked_.eventLogs)
      out_.eventSources.push_back(
          eventSourceOf(text, endsWithEvtx(text) ? fileNameOf(text) : text, nullptr, u"correlated"));
  }

  bool addMetricSets() {
    if (asked_.metricSets.empty()) return true;
    // Refused only when sets were asked for; a caller without Metric Sets can still save
    // everything else.
    if (!context_.metricSet) return refuse(u"Metric Sets are not available here.");
    for (const std::u16string& id : asked_.metricSets) {
      EvidenceMetricsInput input = context_.metricSet(id);
      // Fills an empty name or set id with the id asked for, so the entry can be told apart even
      // if the callback returned neither.
      if (input.name.empty()) input.name = id;
      if (input.setId.empty()) input.setId = id;
      out_.metricSets.push_back(std::move(input));
    }
    return true;
  }

  // An estimate from counts alone, made before any source is read, so an oversized request fails
  // at once and not after a long capture.
  bool checkBudget() {
    const std::uint64_t hits = hitCount(), files = out_.sources.size(), events = out_.eventSources.size(),
                        metrics = out_.metricSets.size();
    if (manifestFits(hits, files, events, metrics)) return true;
    return refuse(format(
        u"This package would describe {} sources and {} results - more than one package's manifest can (at "
        u"most {} JSON values and {} characters, {} files in its archive); nothing was read. Save the "
        u"results "
        u"in parts (\"results\": some of the result indexes) - evidence_limit_exceeded",
        files + events + metrics, hits, kMaxJsonValues, kMaxManifestChars, kMaxArchiveFiles));
  }

  const EvidenceRequestContext& context_;
  // Refers to the by-value parameter of buildCaptureRequest, which outlives the Builder; moving
  // from it does not touch the caller's object.
  EvidencePackageRequest& asked_;
  Workspace& workspace_;
  std::u16string refusal_;
  EvidenceCaptureRequest out_;
  // The values are indexes into out_.sources and out_.eventSources. They stay right because the
  // steps only append to those vectors.
  std::map<std::uint32_t, std::size_t> fileOfDocument_, eventOfTab_;
  std::map<std::int32_t, std::size_t> fileOfSearchSource_, eventOfSearchSource_;
  std::map<std::int32_t, std::optional<Resolved>> resolved_;
  std::uint64_t storedResults_ = 0;
  bool hasScope_ = false;
};

}  // namespace

// Estimates JSON values, characters and archive files from fixed amounts per item; each limit
// itself still fits. With one file source the values come to 40 * hits + 2,100: 6,197 hits give
// 249,980 and fit, 6,198 give 250,020 and do not. Without hits, 2,480 file sources reach exactly
// 250,000. What the manifest holds for a hit or a source must stay within these amounts, or they
// need raising.
bool manifestFits(std::uint64_t hits, std::uint64_t fileSources, std::uint64_t eventSources,
                  std::uint64_t metricInputs) {
  const std::uint64_t all = fileSources + eventSources + metricInputs;
  return 16 * hits + 24 * (hits + fileSources) + 76 * all + 2'000 <= kMaxJsonValues &&
         620 * (hits + fileSources) + 420 * hits + 2'200 * all + 65'536 <= kMaxManifestChars &&
         2 * fileSources + metricInputs + eventSources + 3 <= kMaxArchiveFiles;
}

// Takes the request by value because the Builder moves parts out of it.
Checked<EvidenceCaptureRequest> buildCaptureRequest(const EvidenceRequestContext& context,
                                                    EvidencePackageRequest request, Workspace& workspace) {
  return Builder(context, request, workspace).build();
}

}  // namespace qv
