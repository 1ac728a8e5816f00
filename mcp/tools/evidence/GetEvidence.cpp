// varnek_get_evidence: one package as an AI client reads it - a summary of its manifest paged over its
// sources, a bounded fragment of one of its files - or, while it does not exist yet, what became of its
// capture. Everything comes from the stored, redacted package, never from the logs it was made from.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/package/EvidenceManifest.h"
#include "evidence/package/EvidenceManifestText.h"
#include "evidence/store/EvidenceStore.h"
#include "evidence/zip/ZipReader.h"
#include "incidents/model/OccurrenceJson.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/pending/PendingTool.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/alerts/AlertBlocks.h"
#include "mcp/tools/blocks/ProtectedCut.h"
#include "mcp/tools/blocks/RecordWriters.h"
#include "mcp/tools/evidence/EvidenceBlocks.h"
#include "mcp/tools/formats/FormatSamples.h"
#include "sources/file/FileSource.h"

namespace qv::mcp::detail {

namespace {

// Turns a package id into one of three answers: the stored package, the state of its capture, or
// the record of its failure. The catalogue is asked first, then the capture service, then the
// store's failures. A saved package is opened from its archive, its manifest is parsed, and the
// summary is written from that, with sources paged and, on request, a window of one artifact.
// While a capture runs, the call can wait as a pending tool, which starts the whole lookup again
// once the capture has ended. Refusals discard the half-written answer, so a client gets either a
// complete object or an error.
constexpr std::uint64_t kManifestReadBytes = 16ull << 20;
// Equal to 67'108'864, the largest "offset" readGetEvidenceArgs accepts, so each byte of a
// pageable artifact can be reached. Raise both together.
constexpr std::uint64_t kArtifactPageableBytes = 64ull << 20;
constexpr std::size_t kSourcesAnswerBytes = 131'072;
constexpr std::size_t kSourceNotesListed = 20;
constexpr std::size_t kLimitationsListed = 50;
constexpr std::size_t kArtifactNameChars = 200;

// The checked arguments of one call. "offset" and "maxBytes" page through an artifact,
// "sourceOffset" and "maxSources" through the sources, and "maxHits" only caps the hits. The
// numeric defaults here are overwritten by the fallbacks in the table of readGetEvidenceArgs, so a
// default has to be changed there to take effect.
struct GetEvidenceArgs {
  std::uint64_t offset = 0;
  std::uint64_t maxBytes = 16'384;
  std::uint64_t maxHits = 50;
  std::uint64_t sourceOffset = 0;
  std::uint64_t maxSources = 50;
  std::uint32_t waitMs = 3'000;
  std::vector<std::u16string> fields;
  std::u16string packageId;
  // Empty means no fragment was asked for, and the answer is the summary alone.
  std::optional<std::u16string> artifact;
};

// Returns the arguments, or nothing with the reason in "error". It stops at the first bad
// argument, so a client sees one problem at a time.
std::optional<GetEvidenceArgs> readGetEvidenceArgs(std::string_view text, std::u16string& error) {
  const auto arguments = checkArguments(text, {"offset", "maxBytes", "maxHits", "sourceOffset", "maxSources",
                                               "waitMs", "fields", "packageId", "artifact"});
  if (!arguments) {
    error = arguments.problem();
    return std::nullopt;
  }
  GetEvidenceArgs read;
  // One row per numeric argument: its fallback, its inclusive range and where the value goes.
  struct Bound {
    std::string_view name;
    std::int64_t fallback, minimum, maximum;
    std::uint64_t* target;
  };
  // Read into a 64-bit local because the table's targets are 64-bit while the field has 32 bits.
  // The range ends at 5'000, so narrowing it afterwards loses nothing.
  std::uint64_t waitMs = 0;
  const Bound bounds[] = {
      {"offset", 0, 0, 67'108'864, &read.offset},   {"maxBytes", 16'384, 1'024, 65'536, &read.maxBytes},
      {"maxHits", 50, 0, 200, &read.maxHits},       {"sourceOffset", 0, 0, 1'000'000, &read.sourceOffset},
      {"maxSources", 50, 0, 500, &read.maxSources}, {"waitMs", 3'000, 0, 5'000, &waitMs}};
  // No row has a minimum below 0, so the cast to unsigned can't turn a negative number into a huge
  // one. Keep that true for new rows.
  for (const Bound& bound : bounds) {
    const auto value = arguments->integer(bound.name, bound.fallback, bound.minimum, bound.maximum);
    if (!value) {
      error = value.problem();
      return std::nullopt;
    }
    *bound.target = static_cast<std::uint64_t>(*value);
  }
  read.waitMs = static_cast<std::uint32_t>(waitMs);
  auto fields = textListArgument(*arguments, "fields", 32);
  if (!fields) {
    error = fields.problem();
    return std::nullopt;
  }
  read.fields = std::move(*fields);
  auto packageId = parsePackageId(*arguments);
  if (!packageId) {
    error = packageId.problem();
    return std::nullopt;
  }
  read.packageId = std::move(*packageId);
  // Leaving the argument out is fine, but a value that isn't a string is refused instead of being
  // treated as absent.
  if (const JsonNode* artifact = arguments->find("artifact")) {
    if (artifact->kind != JsonKind::String) {
      error = u"\"artifact\": a path from \"artifacts\" (\"sources/source-001/original.txt\")";
      return std::nullopt;
    }
    read.artifact = artifact->text;
  }
  return read;
}

// Wraps the members "write" adds in one object and closes it. The callback runs before this
// returns, so callers can capture their locals by reference.
ToolOutcome answerObject(const std::function<void(JsonOut&)>& write) {
  JsonOut out;
  out.beginObject();
  write(out);
  out.endObject();
  return setToolResult(std::move(out.text));
}

// The file case leaves the switch for the final return, which also gives "file" for a value
// outside the enum. With no default, compiler warnings can still point out a kind added later.
std::string_view sourceKindName(ManifestSourceKind kind) {
  switch (kind) {
    case ManifestSourceKind::eventLog:
      return "eventlog";
    case ManifestSourceKind::metrics:
      return "metrics";
    case ManifestSourceKind::file:
      break;
  }
  return "file";
}

// The package's archive, open, with its manifest read.
struct OpenPackage {
  // Declared before the reader that is opened over it. Members are destroyed in reverse order, so
  // the file outlives the reader; keep this order.
  std::unique_ptr<FileSource> file;
  std::uint64_t size = 0;
  std::optional<ZipReader> zip;
  EvidenceManifest manifest;
};

// Fills "package" and returns nothing on success; a returned outcome is the refusal to pass on.
// After a refusal the package may be partly filled and must not be used.
std::optional<ToolOutcome> openPackage(const EvidenceStore& store, std::u16string_view id,
                                       OpenPackage& package) {
  auto file = FileSource::open(store.packagePath(id));
  // Asks for the size only when the file opened and otherwise carries the open error along, so one
  // test below covers both failures.
  auto size = file ? (*file)->size() : Result<std::uint64_t>(file.error());
  if (!file || !size)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"The package's archive is missing from the Evidence Store - "
                         u"varnek_verify_evidence says what is wrong.");
  package.file = std::move(*file);
  package.size = *size;
  // The file has already been moved into the package, so the reader is opened over the object that
  // stays with it and not over a local.
  auto zip = ZipReader::open(*package.file, package.size);
  if (!zip) {
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"The package's archive cannot be read (" +
                             (zip.problem().empty() ? errorText(zip.error()) : zip.problem()) +
                             u") - varnek_verify_evidence.");
  }
  package.zip.emplace(std::move(*zip));
  // Stays empty when the manifest is absent from the archive or can't be read out of it; the
  // refusal then says "damaged". Only a parse failure supplies a reason of its own.
  std::u16string reason;
  bool newer = false;
  if (const auto member = package.zip->find("manifest.json")) {
    // The limit of 16 MiB bounds what is unpacked into memory for the manifest, whatever size the
    // archive contains.
    if (auto bytes = package.zip->readAll(*member, kManifestReadBytes)) {
      auto manifest = parseEvidenceManifest(
          utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
      if (manifest) {
        package.manifest = std::move(*manifest);
        return std::nullopt;
      }
      reason = manifest.problem();
      // A manifest of an unsupported kind is told apart from a broken one, so the client learns
      // that the package can't be read by this program rather than that it is damaged.
      newer = manifest.error().kind == ErrorKind::Unsupported;
    }
  }
  return makeToolError(newer ? ToolErrorCategory::Unsupported : ToolErrorCategory::Unavailable,
                       u"The package's manifest cannot be read: " + (reason.empty() ? u"damaged" : reason));
}

// Writes one source. Texts that are empty and a scopeEntry of 0 are left out, and "storage"
// appears only together with "entry".
void writeSource(JsonOut& out, const ManifestSource& source) {
  out.beginObject().numberMember("index", source.index).textMember("kind", sourceKindName(source.kind));
  out.member("role", source.role).member("name", source.name);
  if (source.scopeEntry != 0) out.numberMember("scopeEntry", source.scopeEntry);
  if (!source.entry.empty()) out.member("entry", source.entry).member("storage", source.storage);
  if (!source.path.empty()) out.member("path", source.path);
  if (!source.formatId.empty()) out.member("formatId", source.formatId);
  // The number of ranges, not the ranges themselves, which keeps a source small in the answer.
  out.member("state", source.state).numberMember("ranges", source.ranges.size());
  out.numberMember("records", source.records).numberMember("events", source.events);
  out.numberMember("samples", source.samples);
  if (source.kind == ManifestSourceKind::file)
    out.numberMember("lengthAtCapture", source.lengthAtCapture)
        .boolMember("exactSourceBytes", source.exactSourceBytes);
  if (!source.notes.empty()) {
    out.key("notes").beginArray();
    for (std::size_t i = 0; i < source.notes.size() && i < kSourceNotesListed; ++i)
      out.string(source.notes[i]);
    out.endArray();
  }
  out.endObject();
}

// A hit is identified in one of two ways: an event by its recordId, a record by its start and the
// captured range it lies in. "captured" is written only when false, so its absence means the hit's
// content is in the package.
void writeHit(JsonOut& out, const ManifestHit& hit) {
  out.beginObject().numberMember("source", hit.source).numberMember("resultIndex", hit.resultIndex);
  out.textMember("kind", hit.event ? "event" : "record");
  if (hit.event) {
    out.numberMember("recordId", hit.recordId);
  } else {
    out.numberMember("recordStart", hit.recordStart).numberMember("range", hit.range);
    if (hit.line != 0) out.numberMember("line", hit.line);
  }
  if (!hit.captured) out.boolMember("captured", false);
  // writeTimeTarget supplies the value for this key, so the two calls must stay next to each
  // other.
  out.key("time");
  writeTimeTarget(out, hit.time);
  out.endObject();
}

void writeArtifact(JsonOut& out, const ManifestArtifact& artifact) {
  out.beginObject().textMember("path", artifact.path).member("role", artifact.role);
  out.numberMember("bytes", artifact.bytes).member("sha256", artifact.sha256);
  out.boolMember("redacted", artifact.redacted).numberMember("replacements", artifact.replacements);
  out.boolMember("exactSourceBytes", artifact.exactSourceBytes).endObject();
}

// Writes nothing when the manifest neither names a search nor keeps a scope. A search counts as
// named by its id or its query alone, so "searchId" can be 0 beside a query.
void writeSearchAndScope(JsonOut& out, const EvidenceManifest& m) {
  const bool named = m.search.searchId != 0 || !m.search.query.empty();
  if (!named && !m.scope.present) return;
  // One object carries both the search's name and, with a kept scope, its state.
  out.key("search").beginObject();
  if (named) out.numberMember("searchId", m.search.searchId).member("query", m.search.query);
  if (m.scope.present) {
    out.member("state", m.scope.searchState).numberMember("matches", m.scope.matches);
    out.numberMember("storedResults", m.scope.stored).boolMember("truncated", m.scope.truncated);
    if (!m.scope.message.empty()) out.member("message", m.scope.message);
  }
  out.endObject();
}

void writeRedaction(JsonOut& out, const EvidenceManifest& m) {
  out.key("redaction").beginObject().boolMember("applied", m.redaction.applied);
  out.member("profile", m.redaction.profile).numberMember("replacements", m.redaction.replacements);
  out.numberMember("linesWithheld", m.redaction.linesWithheld).key("rules").beginArray();
  for (const RedactionTally& rule : m.redaction.rules) {
    // Rules that changed nothing are skipped, so the list shows only those that replaced text or
    // withheld a line.
    if (rule.replacements == 0 && rule.linesWithheld == 0) continue;
    out.beginObject().member("id", rule.id).member("name", rule.name);
    out.numberMember("replacements", rule.replacements).numberMember("linesWithheld", rule.linesWithheld);
    out.endObject();
  }
  out.endArray().endObject();
}

// "sources" of one page and the package's and those sources' "artifacts".
void writeSourcesAndArtifacts(JsonOut& out, const EvidenceManifest& m, const GetEvidenceArgs& args) {
  const std::uint64_t count = m.sources.size();
  // An offset past the end becomes the count itself: with 120 sources, sourceOffset 900 gives
  // first 120, an empty page and moreSources false. This also keeps the index in the loop below
  // within the vector.
  const std::uint64_t first = std::min(args.sourceOffset, count);
  out.numberMember("sourceCount", count).numberMember("evidenceSources", artifactSourceCount(m));
  out.numberMember("sourceOffset", first).key("sources").beginArray();
  std::uint64_t returned = 0;
  // Ends at the last source, at the page size or at the byte budget. The budget is compared with
  // the whole answer so far, not only the sources, and is tested before each one, so the last
  // source written can go past it.
  while (first + returned < count && returned < args.maxSources && out.text.size() < kSourcesAnswerBytes)
    writeSource(out, m.sources[first + returned++]);
  out.endArray().numberMember("sourcesReturned", returned);
  const bool more = first + returned < count;
  out.boolMember("moreSources", more);
  // Built from what was written, so after a page cut short by the budget the next one begins at
  // the first source left out.
  if (more) out.numberMember("nextSourceOffset", first + returned);

  out.numberMember("hitCount", m.hits.size()).key("hits").beginArray();
  // Hits have no offset: the answer holds the first maxHits, and "hitCount" tells how many there
  // are in all.
  for (std::size_t i = 0; i < m.hits.size() && i < args.maxHits; ++i) writeHit(out, m.hits[i]);
  out.endArray();

  out.numberMember("artifactCount", m.artifacts.size()).key("artifacts").beginArray();
  // artifact.source counts from 1, while "first" counts from 0. With first 50 and 50 sources
  // returned, the artifacts of sources 51 to 100 are listed. Source 0 marks artifacts of the
  // package as a whole, which are repeated on every page.
  for (const ManifestArtifact& artifact : m.artifacts)
    if (artifact.source == 0 || (artifact.source > first && artifact.source <= first + returned))
      writeArtifact(out, artifact);
  out.endArray();
}

// The kept window of a member: its bytes from `offset`, cut back to a line's end when more follows.
std::optional<std::string> readWindow(const ZipReader& zip, const ZipEntryInfo& member, std::uint64_t offset,
                                      std::uint64_t maxBytes) {
  std::string kept;
  std::uint64_t at = 0;
  // Can't overflow: the argument bounds keep the sum at 67'174'400 or less.
  const std::uint64_t end = offset + maxBytes;
  // Unpacks the member from its start, as the window is found by counting bytes. The callback
  // keeps returning ok after the window is full, so a read that fails further on still refuses the
  // fragment.
  const Status read = zip.read(
      member,
      [&](std::span<const std::uint8_t> piece) {
        // The overlap of this piece with the window, in member offsets. For a window from 40'000
        // to 56'384 and a piece from 32'768 to 65'536, from is 40'000 and to is 56'384, so 16'384
        // bytes are copied, starting 7'232 into the piece. Pieces outside the window give from >=
        // to and add nothing.
        const std::uint64_t from = std::max(at, offset), to = std::min(at + piece.size(), end);
        if (from < to)
          kept.append(reinterpret_cast<const char*>(piece.data()) + (from - at),
                      static_cast<std::size_t>(to - from));
        at += piece.size();
        return ok();
      },
      kArtifactPageableBytes);
  if (!read) return std::nullopt;
  // Ends the window after its last line feed, so the next page starts with a whole line. If the
  // last feed is at byte 16'200 of a 16'384-byte window, 16'201 bytes are kept. A window without a
  // feed stays whole, as otherwise a line longer than maxBytes would leave nothing to return. At
  // the member's end nothing is cut.
  if (offset + kept.size() < member.uncompressedSize) {
    const std::size_t lastFeed = kept.rfind('\n');
    if (lastFeed != std::string::npos && lastFeed != 0) kept.resize(lastFeed + 1);
  }
  return kept;
}

// Writes the wanted fields of each record in the window, one payload line at a time. Lines that
// don't parse and lines that hold something other than a record are skipped, so there can be fewer
// records than lines.
void writeRecordValues(JsonOut& out, std::string_view window, const std::vector<std::u16string>& fields) {
  out.key("records").beginArray();
  std::size_t at = 0;
  while (at < window.size()) {
    std::size_t feed = window.find('\n', at);
    // The last line may have no feed; it then ends with the window, and the step past it ends the
    // loop.
    if (feed == std::string_view::npos) feed = window.size();
    const std::optional<PayloadLine> line = parsePayloadLine(window.substr(at, feed - at));
    at = feed + 1;
    const KeptRecord* record = line ? std::get_if<KeptRecord>(&line->content) : nullptr;
    if (!record) continue;
    out.beginObject().numberMember("start", record->start).boolMember("hit", record->hit).key("time");
    writeTimeTarget(out, record->time);
    out.key("values").beginObject();
    for (const std::u16string& field : fields) {
      // Each requested field gets its key in each record, with null where the record lacks it, so
      // a client can tell a missing field from an empty one.
      out.key(toUtf8(field));
      const auto value = std::find_if(record->fields.begin(), record->fields.end(),
                                      [&](const auto& pair) { return pair.first == field; });
      if (value == record->fields.end())
        out.null();
      else
        out.string(value->second);
    }
    out.endObject().endObject();
  }
  out.endArray();
}

// The member "fragment", or the refusal; `answerEnds` when nothing may follow it (a member too large
// to page).
std::optional<ToolOutcome> writeFragment(JsonOut& out, const OpenPackage& package,
                                         const GetEvidenceArgs& args, bool& answerEnds) {
  // The path has to be listed in the manifest and present in the archive. Looking in the manifest
  // first means an archive member it doesn't list can't be read through this tool.
  const std::string path = toUtf8(*args.artifact);
  const auto listed = std::find_if(package.manifest.artifacts.begin(), package.manifest.artifacts.end(),
                                   [&](const ManifestArtifact& artifact) { return artifact.path == path; });
  const std::optional<ZipEntryInfo> member =
      listed == package.manifest.artifacts.end() ? std::nullopt : package.zip->find(path);
  // The name in the message comes from the client, so it is cut to kArtifactNameChars. Past this
  // test "listed" points at a real artifact, because a member is looked up only for a listed path.
  if (!member)
    return makeToolError(ToolErrorCategory::NotFound, u"The package has no artifact \"" +
                                                          args.artifact->substr(0, kArtifactNameChars) +
                                                          u"\" (see \"artifacts\").");
  out.key("fragment").beginObject().textMember("artifact", path);
  out.numberMember("artifactBytes", member->uncompressedSize);
  // Answered as a note rather than an error, since the package itself is fine. readWindow passes
  // the same limit to the reader, so the two have to agree.
  if (member->uncompressedSize > kArtifactPageableBytes) {
    out.boolMember("contentReturned", false);
    out.textMember(
        "note",
        "too large to page through MCP: open the archive locally (archive.path) - it is redacted like "
        "every package");
    out.endObject();
    answerEnds = true;
    return std::nullopt;
  }
  // A refusal from here on leaves "fragment" open in the answer, which is harmless because the
  // caller then returns the refusal and drops the answer.
  const std::optional<std::string> window = readWindow(*package.zip, *member, args.offset, args.maxBytes);
  if (!window)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"The artifact is damaged - varnek_verify_evidence.");
  // Counts the raw bytes of the window, not the text returned, so paging stays exact even if
  // masking or picking fields changes the length. An offset past the end gives an empty window,
  // and hasMore is false.
  const std::uint64_t next = args.offset + window->size();
  // "fields" applies only to artifacts with the role "records"; for others it is ignored and the
  // text is returned.
  if (!args.fields.empty() && listed->role == u"records") {
    writeRecordValues(out, *window, args.fields);
  } else {
    // A line longer than the window is cut inside it: a secret the cut opens is masked to the end.
    const bool cutInLine = next < member->uncompressedSize && !window->empty() && window->back() != '\n';
    const std::u16string text = utf8ToUtf16(*window);
    out.member("text", cutInLine ? protectedCutEnd(text) : text);
  }
  out.numberMember("offset", args.offset).numberMember("returnedBytes", window->size());
  out.numberMember("nextOffset", next).boolMember("hasMore", next < member->uncompressedSize);
  out.endObject();
  return std::nullopt;
}

// Writes the whole answer for a saved package, mostly from its manifest. Note, linked incident and
// archive hash come from the catalogue entry instead.
ToolOutcome packageSummary(const InvestigationEnvironment& environment, const EvidenceStore& store,
                           const EvidenceEntry& entry, const GetEvidenceArgs& args) {
  OpenPackage package;
  // Done before anything is written: without a readable manifest there is no summary.
  if (auto refused = openPackage(store, entry.id, package)) return std::move(*refused);
  const EvidenceManifest& m = package.manifest;
  JsonOut out;
  out.beginObject().member("packageId", entry.id).textMember("state", "saved");
  out.member("createdAt", isoTimeOrEmpty(m.created));
  // Timings come from the capture service, not the package, so they appear only while the service
  // still knows the job.
  if (const auto job = environment.evidenceService->findJob(entry.id);
      job && job->state == EvidenceJobState::saved && job->started > 0) {
    out.key("capture").beginObject();
    // Ticks are 100 ns units, so 10'000 make a millisecond: 25'000'000 ticks give captureMs 2'500.
    // Each duration is written only when its end lies after the start, so an unset time can't
    // produce a negative number.
    if (job->started < job->ended) out.intMember("captureMs", (job->ended - job->started) / 10'000);
    if (job->started < job->firstData)
      out.intMember("firstDataAfterMs", (job->firstData - job->started) / 10'000);
    out.numberMember("sourceBytesRead", job->bytesRead).endObject();
  }
  out.key("createdBy").beginObject().member("requestedBy", m.createdBy.requestedBy);
  out.member("via", m.createdBy.via).endObject();
  if (m.investigation.present) {
    out.key("investigation").beginObject().member("id", m.investigation.id);
    out.boolMember("activityEmbedded", m.investigation.activityEmbedded).endObject();
  }
  // Written only when both ids are there; one without the other is left out.
  if (!m.origin.nodeId.empty() && !m.origin.instanceId.empty()) {
    out.key("origin").beginObject().member("nodeId", m.origin.nodeId);
    out.member("instanceId", m.origin.instanceId).endObject();
  }
  out.member("varnekVersion", m.product.version).member("reason", m.reason);
  if (!entry.note.empty()) out.member("note", entry.note);
  if (!entry.incident.empty()) out.member("linkedIncident", entry.incident);
  writeSearchAndScope(out, m);
  out.key("context").beginObject().numberMember("recordsBefore", m.context.recordsBefore);
  out.numberMember("recordsAfter", m.context.recordsAfter).intMember("timeBeforeMs", m.context.timeBeforeMs);
  out.intMember("timeAfterMs", m.context.timeAfterMs).endObject();
  writeTimeRange(out, m.timeRange.from, m.timeRange.to);
  writeRedaction(out, m);
  out.numberMember("schemaVersion", m.schemaVersion);
  // Packages that never stated their completeness get "notRecorded" and a note, so a client
  // doesn't take silence for a complete package.
  if (m.completeness.established) {
    writeCompleteness(out, m.completeness.complete, m.completeness.reasons);
  } else {
    out.textMember("completeness", "notRecorded");
    out.textMember(
        "completenessNote",
        "a schema-1 package (Varnek 1.2.0 - 1.3.0-rc.3) does not state its completeness: read each "
        "source's state and the limitations");
  }
  if (m.scope.present) writeScopeCounts(out, m.scope.counts, m.scope.inventory);
  writeSourcesAndArtifacts(out, m, args);
  if (!m.limitations.empty()) {
    out.key("limitations").beginArray();
    for (std::size_t i = 0; i < m.limitations.size() && i < kLimitationsListed; ++i)
      out.string(m.limitations[i]);
    out.endArray();
  }
  out.key("archive").beginObject().member("path", store.packagePath(entry.id));
  out.numberMember("sizeBytes", package.size).member("sha256", entry.sha256).endObject();
  if (args.artifact) {
    bool answerEnds = false;
    if (auto refused = writeFragment(out, package, args, answerEnds)) return std::move(*refused);
    // The artifact was too large to page: the object is closed here and the closing note below is
    // left out.
    if (answerEnds) {
      out.endObject();
      return setToolResult(std::move(out.text));
    }
  }
  out.textMember("redactionGuarantee",
                 "everything returned is the stored package, redacted when it was captured - Varnek has no "
                 "unredacted copy to give");
  out.endObject();
  return setToolResult(std::move(out.text));
}

// Waits for a running capture on behalf of one getEvidence call. It keeps copies of the arguments
// and the environment, because the argument text is only a view that may not outlive the call.
class PendingPackage final : public PendingTool {
 public:
  PendingPackage(std::string arguments, InvestigationEnvironment environment, std::u16string packageId,
                 std::uint32_t waitMs)
      : PendingTool(waitMs),
        arguments_(std::move(arguments)),
        environment_(std::move(environment)),
        packageId_(std::move(packageId)) {}

  std::optional<ToolOutcome> poll(Workspace*, bool deadlinePassed) override {
    const auto job =
        environment_.evidenceService ? environment_.evidenceService->findJob(packageId_) : std::nullopt;
    // While the capture runs, the call waits; at the deadline it answers with the state reached so
    // far, not with an error.
    if (job && job->state == EvidenceJobState::capturing) {
      if (!deadlinePassed) return std::nullopt;
      return answerObject([&](JsonOut& out) { writeCaptureStatus(out, *job); });
    }
    // The capture has ended or is no longer known. Running the full lookup again lets the one path
    // in getEvidence decide between package, job state and failure.
    ToolStart again = getEvidence(arguments_, environment_);
    // Should that lookup find a capture running and want to wait again, it is polled as if its
    // deadline had passed, so the wait isn't started a second time.
    if (again.pending) return again.pending->poll(nullptr, true);
    return std::move(again.outcome);
  }

  void cancel() override {}  // nothing runs for this call: the capture is the evidence service's

 private:
  std::string arguments_;
  InvestigationEnvironment environment_;
  std::u16string packageId_;
};

}  // namespace

// The order of the lookups matters. A saved package is answered from the store even if its job is
// still known, and the failure records are read only when the service has no job for the id.
ToolStart getEvidence(std::string_view text, const InvestigationEnvironment& environment) {
  std::u16string error;
  const std::optional<GetEvidenceArgs> args = readGetEvidenceArgs(text, error);
  if (!args) return makeToolError(ToolErrorCategory::InvalidArguments, std::move(error));
  const std::shared_ptr<EvidenceStore> store = environment.evidenceStore;
  if (!store || !environment.evidenceService) return evidenceStoreUnavailable();
  if (const std::optional<EvidenceEntry> entry = store->find(args->packageId))
    return packageSummary(environment, *store, *entry, *args);
  if (const auto job = environment.evidenceService->findJob(args->packageId)) {
    // A job that is no longer capturing has nothing left to wait for, and waitMs 0 asks for the
    // present state, so both are answered at once.
    if (job->state != EvidenceJobState::capturing || args->waitMs == 0)
      return answerObject([&](JsonOut& out) { writeCaptureStatus(out, *job); });
    return ToolStart(
        std::make_unique<PendingPackage>(std::string(text), environment, args->packageId, args->waitMs));
  }
  // Reached when neither a package nor a job exists, for a capture whose failure the store has
  // kept. The reason is given in full here, while the list shortens it.
  if (const std::optional<EvidenceFailureRecord> failure = store->findFailure(args->packageId)) {
    return answerObject([&](JsonOut& out) {
      out.member("packageId", failure->id).member("state", failure->state).boolMember("preserved", false);
      out.member("failureCode", failure->code).member("reason", failure->reason);
      if (failure->started > 0) out.member("startedAt", isoTimeOrEmpty(failure->started));
      if (failure->ended > 0) out.member("endedAt", isoTimeOrEmpty(failure->ended));
      out.numberMember("jobId", failure->job);
      out.textMember(
          "note",
          "nothing was preserved - no package exists; fix the cause and save again (a new capture, a "
          "new packageId)");
    });
  }
  return makeToolError(ToolErrorCategory::NotFound,
                       u"There is no evidence package " + args->packageId + u" (varnek_list_evidence).");
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kGetEvidenceTool = "varnek_get_evidence";

// The schema repeats the bounds that readGetEvidenceArgs enforces, except for the upper limits of
// "offset" and "sourceOffset", which a client learns from the refusal. A bound changed in one
// place needs the same change in the other.
const ToolRegistration& getEvidenceTool() {
  static const ToolRegistration registration{
      toolRow(
          kGetEvidenceTool, "evidence_get", "Read a saved evidence package", kAreaEvidence,
          "Reads an evidence package: its manifest, or one artifact from offset (maxBytes), its hits and "
          "sources "
          "paged. The text is as the package stores it, after redaction; waitMs waits for a package still "
          "being written. Read-only.",
          R"({"type":"object","properties":{)"
          R"("packageId":{"type":"string"},)"
          R"("artifact":{"type":"string"},)"
          R"("offset":{"type":"integer","minimum":0},)"
          R"("maxBytes":{"type":"integer","minimum":1024,"maximum":65536},)"
          R"("fields":{"type":"array","items":{"type":"string"},"maxItems":32},)"
          R"("maxHits":{"type":"integer","minimum":0,"maximum":200},)"
          R"("sourceOffset":{"type":"integer","minimum":0},)"
          R"("maxSources":{"type":"integer","minimum":0,"maximum":500},)"
          R"("waitMs":{"type":"integer","minimum":0,"maximum":5000})"
          R"(},"required":["packageId"],"additionalProperties":false})"),
      &toolHandler<&getEvidence>, ToolTraceFamily::EvidenceRead, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
