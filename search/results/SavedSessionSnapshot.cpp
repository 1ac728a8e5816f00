/*
 * Translates between a search session and the saved file's records, in both directions. For a save
 * it checks the limits, fills the header from the snapshot and moves the hits, sequences and
 * storage into a task that the writer then works through. For an open it takes a task that ended
 * ok and rebuilds source records, hits and sequence rows around a new storage. Hits name their
 * source by position, so both directions keep the sources in the same order.
 */
#include "search/results/SavedSessionSnapshot.h"

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "search/results/SavedResultsLines.h"
#include "search/results/SavedResultsParse.h"
#include "sources/archive/ArchiveMemberRef.h"

namespace qv {
namespace {

constexpr std::size_t kSavedNameMaxLength = 200;

}  // namespace

// An archive member with a known container is stored under its member reference and the identity
// of the container, the file that exists on disk. Any other source keeps its own path and
// identity.
SavedResultsSource savedSourceOf(const SourceRecord& record) {
  SavedResultsSource source;
  source.name = record.displayName;
  source.event = record.event;
  if (isIdentityKnown(record.containerIdentity) && record.isArchiveMember()) {
    source.uri = record.memberRef().displayPath();
    source.identity = savedIdentityOf(record.containerIdentity);
  } else {
    source.uri = record.path;
    source.identity = savedIdentityOf(record.identity);
  }
  source.end = record.size;
  source.format = record.formatId;
  source.scopes = record.sourcesMask;
  return source;
}

SourceRecord sourceRecordOfSaved(const SavedResultsSource& source) {
  SourceRecord record;
  record.event = source.event;
  record.displayName = source.name;
  record.path = source.uri;
  record.identity = fileIdentityOfSaved(source.identity);
  record.size = source.end;
  record.formatId = source.format;
  record.sourcesMask = source.scopes;
  // The archive fields are not stored separately but parsed back out of the address. An address
  // that is no member reference leaves them at their defaults, and event sources are not tried at
  // all.
  if (!source.event) {
    if (auto member = parseArchiveMemberRef(source.uri)) {
      record.archivePath = std::move(member->archivePath);
      record.entryName = std::move(member->entry);
      record.archiveKind = member->kind;
    }
  }
  return record;
}

Checked<std::shared_ptr<SavedResultsTask>> makeSavedResultsSave(SavedSessionSnapshot snapshot,
                                                                std::u16string path, std::u16string_view name,
                                                                std::int64_t savedUtc) {
  // Exactly 100,000 hits are accepted and 100,001 are refused, before any header is built or file
  // created.
  if (snapshot.hits.size() > kSavedResultsMaxStored) {
    return Refusal{
        format(u"At most {} results can be saved in one file", formatThousands(kSavedResultsMaxStored))};
  }
  // A snapshot without storage is treated as one with no sources and no texts.
  if (!snapshot.storage) snapshot.storage = std::make_shared<Storage>();
  const std::vector<SourceRecord> records = snapshot.storage->sources();
  if (records.size() > kSavedResultsMaxSources) return Refusal{u"Too many sources to save"};

  SavedResultsHeader header;
  header.name = std::u16string(name.substr(0, kSavedNameMaxLength));
  header.savedUtc = savedUtc;
  header.definition = std::move(snapshot.definition);
  header.savedSearchId = std::move(snapshot.savedSearchId);
  header.savedSearchVersion = snapshot.savedSearchVersion;
  header.sessionId = snapshot.sessionId;
  header.parent = snapshot.parent;
  header.state = std::move(snapshot.state);
  header.message = std::move(snapshot.statusText);
  header.summary = std::move(snapshot.summary);
  header.startedUtc = snapshot.started;
  header.completedUtc = snapshot.finished;
  header.matches = snapshot.matches;
  header.truncated = snapshot.truncated;
  // The counts are taken before the vectors are moved into the task below; the reader later
  // demands exactly these numbers.
  header.stored = snapshot.hits.size();
  // Leftover sequence rows in a search of records would make the writer treat the save as grouped
  // and emit sequence lines, which the reader refuses when the header has 0 steps.
  if (snapshot.sequenceSteps == 0) snapshot.sequences.clear();
  header.steps = snapshot.sequenceSteps;
  header.sequences = snapshot.sequences.size();
  header.sources.reserve(records.size());
  // Keeps the storage's order, since each result line refers to its source by its index in this
  // table.
  for (const SourceRecord& record : records) header.sources.push_back(savedSourceOf(record));
  return SavedResultsTask::forSave(std::move(path), std::move(header), std::move(snapshot.storage),
                                   std::move(snapshot.hits), std::move(snapshot.sequences));
}

// Only for a task whose open ended ok: the reader has then matched the counts and the places of
// all members, and they are not checked again here. The task is left unchanged, and the texts go
// into the new storage's pools.
SavedSessionContent savedSessionContentOf(const SavedResultsTask& task) {
  SavedSessionContent content;
  content.header = task.header;
  content.storage = std::make_shared<Storage>();
  content.changedSources = task.changedSources;
  for (const SavedResultsSource& source : task.header.sources)
    content.storage->addSource(sourceRecordOfSaved(source));
  content.hits.reserve(task.results.size());
  for (const SavedResult& result : task.results) {
    scan::Stored hit;
    hit.source = static_cast<std::int32_t>(result.s);
    hit.begin = result.b;
    hit.end = result.e;
    hit.lineStart = result.l;
    hit.recordStart = result.r;
    hit.eventId = result.id;
    hit.eventSeq = result.seq;
    hit.eventField = result.f;
    hit.eventMatchBegin = result.fb;
    hit.eventMatchEnd = result.fe;
    hit.exact = result.m;
    hit.time = RecordTime{result.tk, result.tv};
    hit.textId = content.storage->addText(result.p);
    // An empty extra text is not added to the pool; -1 marks its absence.
    hit.extraTextId = result.x.empty() ? -1 : content.storage->addExtraText(result.x);
    if (result.g != kSavedResultNoSequence) {
      hit.group = static_cast<std::int32_t>(result.g);
      hit.step = result.k;
    }
    content.hits.push_back(hit);
  }
  const std::uint32_t steps = task.header.steps;
  for (const SavedSequence& sequence : task.sequences) {
    SequenceRow row;
    // The file stores no member position, as the reader has made sure that sequences are full and
    // in order. With 3 steps, sequence 2 starts at hit 3 * 2 = 6.
    row.firstMember = steps * sequence.q;
    row.memberCount = static_cast<std::uint8_t>(steps);
    row.start = sequence.t0;
    row.end = sequence.t1;
    // A sequence without keys keeps the row's default key id, and the writer takes a negative id
    // to mean that there are none.
    if (!sequence.c.empty()) row.keyText = content.storage->addKeys(sequence.c);
    content.sequences.push_back(row);
  }
  return content;
}

}  // namespace qv
