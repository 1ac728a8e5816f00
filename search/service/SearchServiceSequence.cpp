// How a definition with a sequence becomes a running sequence search: one compiled predicate and sources
// mask per step, the correlation, the open sources and folder scopes each step reads, and the checks
// that every step has dated sources to read.

#include <algorithm>
#include <utility>

#include "core/base/Format.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "documents/goto/LocalTimeToUtc.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "search/describe/DefinitionDescription.h"
#include "search/launch/SourceMask.h"
#include "search/service/DocumentSourceRecord.h"
#include "search/service/ISearchWorkspace.h"
#include "search/service/SequenceJob.h"

namespace qv {

namespace {

// Given to both the predicate compiler and SequenceJob, so local times convert to UTC by one rule
// in both.
std::optional<std::int64_t> sequenceLocalToUtc(std::int64_t localTicks) {
  return localTimeToUtcTicks(localTicks);
}

// Negative ticks yield no local time and never reach fileTimeToLocal.
std::optional<std::int64_t> sequenceUtcToLocal(std::int64_t utcTicks) {
  if (utcTicks < 0) return std::nullopt;
  return fileTimeToLocal(utcTicks);
}

// The children of an all group stand for it; anything else is one child.
void appendAllOf(const PredicateNode& node, std::vector<PredicateNode>& children) {
  // Only the outer level is opened: all(a, b) adds a and b, while an all group nested inside a
  // stays one node. An all group with no children adds nothing.
  if (node.kind == PredicateKind::all) {
    children.insert(children.end(), node.children.begin(), node.children.end());
  } else {
    children.push_back(node);
  }
}

// What a file source read with this format says instead of a dated time, or empty when it is dated.
std::u16string_view undatedFormatNote(const FormatContext* format) {
  // A missing format counts as plain text, so such a source is undated. The returned views point
  // at string literals, so they can be kept after the format is gone.
  const FormatKind kind = format ? format->kind : kFormatText;
  if (kind == kFormatText) return u" has no record times (Plain Text)";
  if (kind == kFormatQlikScriptTrace) return u" gives only a time of day (Qlik Script Trace)";
  return {};
}

}  // namespace

SearchService::Started SearchService::launchSequence(std::shared_ptr<Session> session,
                                                     const SearchDefinition& definition) {
  // The caller must have checked that the definition holds a sequence; it is dereferenced here
  // without a test.
  const SequenceDefinition& sequence = *definition.sequence;
  session->ledger->setScopeKind(ScopeKind::sequenceOrFileName);
  std::vector<SequenceAssembler::StepWindow> windows;
  for (const SequenceStep& step : sequence.steps) windows.push_back({step.earliest, step.latest});
  auto job = std::make_shared<SequenceJob>(session, executor_, notifier_, sequenceLocalToUtc,
                                           sequenceUtcToLocal, std::move(windows));

  // One bit per source: three sources give (1 << 3) - 1 = 7. From 32 up the mask is written out,
  // because shifting a 32-bit value by 32 is undefined.
  const std::uint32_t allSources =
      definition.sources.size() >= 32 ? 0xFFFF'FFFFu : (1u << definition.sources.size()) - 1;
  for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
    const SequenceStep& step = sequence.steps[i];
    std::vector<PredicateNode> children;
    // The definition's own conditions are compiled again into every step, ahead of the step's.
    appendAllOf(definition.predicate, children);
    appendAllOf(step.predicate, children);
    auto compiled = CompiledPredicate::compile(PredicateNode::group(std::move(children)), sequenceLocalToUtc);
    const std::u16string failure = compiled ? std::u16string() : compiled.problem();
    // An id of 0 with a message reports failure. Nothing has been posted yet, so the job simply
    // goes away with its last pointer. Steps are numbered from 1 for the reader.
    if (!compiled)
      return {
          0, format(u"Step {}: {}", i + 1, failure.empty() ? std::u16string(u"invalid condition") : failure)};
    job->predicates.push_back(std::make_shared<const CompiledPredicate>(std::move(*compiled)));
    std::uint32_t mask = 0;
    for (const std::uint32_t source : step.sources) mask |= 1u << (source % 32);
    // A step that names no sources reads all of them. One mask and one predicate are pushed per
    // pass, so index i means the same step in both lists.
    job->stepMasks.push_back(step.sources.empty() ? allSources : mask);
  }

  auto correlation = compileCorrelation(sequence.correlation);
  if (!correlation) return {0, correlation.problem()};
  job->correlation = std::make_shared<CompiledCorrelation>(std::move(*correlation));
  // A configured limit of 0 becomes 1.
  job->limit = std::max<std::uint64_t>(sequenceStepLimit_, 1);
  if (definitionHasRegex(definition)) session->regexDialect = std::u16string(kRegexDialect);
  session->sequenceSearch = true;
  session->sequenceSteps = static_cast<std::uint32_t>(sequence.steps.size());

  // Needed before the documents and event tabs are walked, since sourceMaskOf takes the roots to
  // work out each mask.
  job->folderRoots = diskScopeRoots(definition);
  const bool haveRoots = !job->folderRoots.empty();
  // Runs parallel to job->files: both grow once per accepted document, and the step checks below
  // index them together.
  std::vector<std::u16string_view> undatedNotes;  // by file source, empty when dated
  const std::vector<std::uint32_t> documentIds =
      workspace_ ? workspace_->allDocumentIds() : std::vector<std::uint32_t>{};
  for (const std::uint32_t documentId : documentIds) {
    DocumentSession* document = workspace_->findEntryById(documentId);
    // The ids were listed beforehand, so each lookup may still find nothing or a closed document.
    if (document == nullptr || !document->isOpen()) continue;
    std::u16string formatId = document->formatIdText();
    const std::uint32_t mask = sourceMaskOf(definition, job->folderRoots, document->path(), formatId);
    // Recorded before the mask test, so open documents that no source selects are listed too.
    // doNotQueue is filled later, only for documents whose reader was duplicated.
    if (haveRoots) job->listedPaths.insert(document->path());
    if (mask == 0) continue;
    auto reader = document->duplicateSource();
    if (!reader) continue;
    if (haveRoots) job->doNotQueue.insert(document->path());
    SequenceJob::FileSource file;
    file.source = std::move(*reader);
    file.encoding = document->encoding();
    // The size is taken at launch, and the same figure feeds scopeBytes below.
    file.dataEnd = document->size();
    file.lineLimit = document->options().lineLimit;
    file.format = document->format();
    file.live = document->liveState();
    file.formatGeneration = file.live ? file.live->formatRevision.load() : 0;
    file.timeIndex = document->timeLookups().timeIndex();
    file.timeKey = document->timeLookups().timeKey();
    file.mask = mask;
    file.name = document->fileName();
    // Last use of formatId, which is moved away here; sourceMaskOf has already read it.
    file.ledgerIndex =
        session->storage->addSource(documentSourceRecord(*document, std::move(formatId), mask));
    session->ledger->markInScope(file.ledgerIndex);
    undatedNotes.push_back(undatedFormatNote(file.format.get()));
    job->files.push_back(std::move(file));
  }
  if (workspace_) {
    for (SearchEventTab& tab : workspace_->eventTabs()) {
      const std::uint32_t mask = sourceMaskOf(definition, job->folderRoots, tab.address, u"");
      if (mask == 0) continue;
      SequenceJob::EventSource event;
      // The record must be built while the tab is whole, because its rows, request messages and
      // display name are moved out just below.
      event.ledgerIndex = session->storage->addSource(eventTabSourceRecord(tab, mask));
      session->ledger->markInScope(event.ledgerIndex);
      event.state = std::move(tab.rows);
      event.generation = tab.generation;
      event.request = std::move(tab.requestMessages);
      event.rowsLeftByPausedView = tab.rowsLeftByPausedViews;
      event.mask = mask;
      event.name = std::move(tab.displayName);
      job->events.push_back(std::move(event));
    }
  }
  job->skipReparsePoints = session->request.requester == SearchRequest::Requester::aiClient;
  job->accessFilter = session->request.accessFilter;
  job->hitGuard = session->request.hitGuard;
  job->folderLimits = folderLimits_;

  // Totals add up per step, so a 10 MB file read by two steps counts as 2 sources and 20 MB.
  std::uint64_t sources = 0;
  std::uint64_t scopeBytes = 0;
  for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
    const std::uint32_t mask = job->stepMasks[i];
    std::uint64_t count = 0;
    bool dated = false;
    std::u16string lastUndated;
    std::uint64_t bytes = 0;
    for (std::size_t f = 0; f < job->files.size(); ++f) {
      if ((job->files[f].mask & mask) == 0) continue;
      ++count;
      bytes += job->files[f].dataEnd;
      // One dated source is enough for the step; undated ones beside it do not stop the launch.
      if (undatedNotes[f].empty()) {
        dated = true;
      } else {
        // Only the last undated file is kept for the message, for example "a.txt has no record
        // times (Plain Text)".
        lastUndated = job->files[f].name + std::u16string(undatedNotes[f]);
      }
    }
    for (const SequenceJob::EventSource& event : job->events) {
      if ((event.mask & mask) == 0) continue;
      ++count;
      dated = true;
    }
    // A folder root counts as one dated source without a look at its files, and adds no bytes.
    for (const FolderRoot& root : job->folderRoots) {
      if ((root.bit() & mask) == 0) continue;
      ++count;
      dated = true;
    }
    // Tested before the dated check, whose message needs the name of at least one undated file.
    if (count == 0)
      return {
          0, format(u"Step {}: none of its sources is open - open them, or choose other sources for the step",
                    i + 1)};
    if (!dated)
      return {0, format(u"Step {}: its sources have no dated times - {}. A sequence compares dated times; no "
                        u"date or time zone is assumed.",
                        i + 1, lastUndated)};
    sources += count;
    scopeBytes += bytes;
  }

  session->diskScope = haveRoots;
  {
    // Totals, state and start time change under one lock, so a reader holding the mutex sees them
    // together. This comes before post, so the session is already running when the job is
    // scheduled.
    std::lock_guard lock(session->mutex);
    session->totals.sources = sources;
    session->totals.scopeBytes = scopeBytes;
    session->state = SessionState::running;
    session->started = preciseNow();
  }
  // Built before the session pointer is moved into post. The title stays empty when the request
  // carries no definition.
  std::u16string title =
      session->request.definition ? describeDefinition(*session->request.definition) : std::u16string();
  // The lambda's copy of the pointer keeps the job alive until schedule is called.
  return post(std::move(session), std::move(title), [job] { job->schedule(); });
}

}  // namespace qv
