// The capture's reading: the records around each hit found again in the source, written redacted as
// the source's original.txt, and a whole file kept entire.

#include <algorithm>

#include "ai/redaction/RedactionSet.h"
#include "core/base/Error.h"
#include "core/text/Utf.h"
#include "evidence/capture/EvidenceCaptureJob.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/zip/PackageFileSink.h"
#include "evidence/zip/ZipWriter.h"
#include "incidents/capture/RecordFileReader.h"
#include "sources/file/FileSource.h"
#include "sources/text/TextEncoding.h"

namespace qv {

namespace {

ManifestSource manifestSourceOf(const EvidenceCaptureSource& source, std::uint32_t number) {
  ManifestSource m;
  m.index = number;
  m.role = source.role;
  m.name = source.name;
  m.path = source.path;
  m.formatId = source.formatId;
  m.sourceId = source.sourceId;
  m.lengthAtCapture = source.lengthAtCapture;
  m.storedEncoding = u"UTF-8";
  m.state = u"complete";
  return m;
}

// Opens the source and checks that it is still the file the request named.
Result<std::unique_ptr<RecordFileReader>> reopenSource(const EvidenceCaptureSource& source,
                                                       std::u16string& problem) {
  if (!source.format) {
    problem = u"its format is not known";
    return makeError(ErrorKind::InvalidData, "evidence source");
  }
  auto reader = RecordFileReader::open(source.path, source.encoding, source.format);
  if (!reader) {
    problem = u"it cannot be read: " + errorText(reader.error());
    return reader.error();
  }
  auto identity = (*reader)->identity();
  auto size = (*reader)->fileSize();
  if (!identity || !size || (source.identity != FileIdentity{} && *identity != source.identity) ||
      *size < source.lengthAtCapture) {
    problem = u"it was rotated, truncated or replaced since the search";
    return makeError(ErrorKind::InvalidData, "evidence source");
  }
  (*reader)->setDataEnd(source.lengthAtCapture);
  return reader;
}

std::vector<RedactionTally> talliesOf(const RedactionSet& redactor) {
  std::vector<RedactionTally> tallies;
  for (const RedactionRuleStats& stats : redactor.statistics)
    tallies.push_back({stats.id, stats.name, static_cast<std::uint32_t>(stats.version), stats.builtin,
                       stats.replacements, stats.uncheckedLines});
  return tallies;
}

void addTime(ManifestSource& source, const RecordTime& time) {
  if (time.kind != TimeKind::instant) return;
  if (source.from == 0 || time.ticks < source.from) source.from = time.ticks;
  if (time.ticks > source.to) source.to = time.ticks;
}

}  // namespace

std::size_t redactTextBlock(std::u16string& text, RedactionSet& redactor) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t replacements = 0;
  std::size_t begin = 0;
  while (begin <= text.size()) {
    const std::size_t newline = text.find(u'\n', begin);
    const std::size_t end = newline == std::u16string::npos ? text.size() : newline;
    std::u16string line = text.substr(begin, end - begin);
    const bool carriageReturn = !line.empty() && line.back() == u'\r';
    if (carriageReturn) line.pop_back();
    replacements += redactor.redactLine(line);
    out += line;
    if (carriageReturn) out += u'\r';
    if (newline == std::u16string::npos) break;
    out += u'\n';
    begin = newline + 1;
  }
  text = std::move(out);
  return replacements;
}

bool EvidenceCaptureJob::planSource(PlanEntry& entry) {
  const EvidenceCaptureSource& source = request_.sources[entry.source];
  request_.manifest.sources.push_back(manifestSourceOf(source, entry.number));
  ManifestSource& listed = request_.manifest.sources.back();
  setPhase(u"finding the records in " + source.name);
  if (request_.wholeFile) {
    entry.ranges.emplace_back(0, source.lengthAtCapture);
    plannedBytes_ += source.lengthAtCapture;
    return true;
  }
  std::u16string problem;
  auto reader = reopenSource(source, problem);
  if (!reader) {
    entry.content = false;
    listed.state = u"unavailable";
    listed.notes.push_back(u"Not captured: " + problem);
    return true;
  }
  const std::uint32_t before = request_.manifest.context.recordsBefore;
  const std::uint32_t after = request_.manifest.context.recordsAfter;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  for (const EvidenceCaptureHit& hit : source.hits) {
    if (cancelled()) return fail({}, EvidenceFailureKind::cancelled);
    std::uint64_t start = hit.recordStart;
    for (std::uint32_t i = 0; i < before; ++i) {
      auto step = (*reader)->previousRecordStart(start);
      if (!step || !step->found) break;
      start = step->offset;
    }
    std::uint64_t end = hit.recordStart;
    for (std::uint32_t i = 0; i <= after; ++i) {
      auto record = (*reader)->recordAt(end);
      if (!record || record->end <= end) break;
      end = record->end;
    }
    if (end > start) ranges.emplace_back(start, end);
  }
  std::sort(ranges.begin(), ranges.end());
  for (const auto& range : ranges) {
    if (!entry.ranges.empty() && range.first <= entry.ranges.back().second)
      entry.ranges.back().second = std::max(entry.ranges.back().second, range.second);
    else
      entry.ranges.push_back(range);
  }
  for (const auto& [start, end] : entry.ranges) plannedBytes_ += end - start;
  return true;
}

bool EvidenceCaptureJob::writeSource(PlanEntry& entry) {
  const EvidenceCaptureSource& source = request_.sources[entry.source];
  ManifestSource& listed = request_.manifest.sources[entry.number - 1];
  const auto addHits = [&](bool captured) {
    for (const EvidenceCaptureHit& hit : source.hits) {
      ManifestHit m;
      m.source = entry.number;
      m.resultIndex = hit.resultIndex;
      m.recordStart = hit.recordStart;
      m.lineStart = hit.lineStart;
      m.matchBegin = hit.matchBegin;
      m.matchEnd = hit.matchEnd;
      m.time = hit.time;
      m.captured = false;
      for (std::size_t r = 0; captured && r < entry.ranges.size(); ++r)
        if (hit.recordStart >= entry.ranges[r].first && hit.recordStart < entry.ranges[r].second) {
          m.captured = true;
          m.range = static_cast<std::uint32_t>(r);
        }
      request_.manifest.hits.push_back(m);
    }
  };
  if (!entry.content || entry.ranges.empty()) {
    addHits(false);
    return true;
  }
  std::u16string problem;
  auto reader = reopenSource(source, problem);
  if (!reader) {
    // Rotated or replaced between planning and writing: the package says so and goes on.
    listed.state = u"unavailable";
    listed.notes.push_back(u"Not captured: " + problem);
    addHits(false);
    return true;
  }
  std::u16string redactionProblem;
  auto redactor = compileRedactionRules(request_.userRules, source.formatId, source.path, &redactionProblem);
  if (!redactor)
    return fail(u"Capture failed due to a redaction error: " + redactionProblem,
                EvidenceFailureKind::captureFailed);
  setPhase(u"writing " + source.name);
  const std::string path = packageMemberPath(entry.number, "original.txt");
  if (const Status begun = writer_->beginEntry(path); !begun) return failWrite(begun.error());
  Sha256 hash;
  std::uint64_t memberBytes = 0;
  std::uint64_t replacements = 0;
  for (const auto& [start, end] : entry.ranges) {
    ManifestRange range;
    range.sourceStart = start;
    range.sourceEnd = end;
    range.artifactOffset = memberBytes;
    range.firstLine = 0;
    for (std::uint64_t position = start; position < end;) {
      if (cancelled()) return fail({}, EvidenceFailureKind::cancelled);
      auto record = (*reader)->recordAt(position);
      if (!record || record->end <= position) break;
      const RecordTime time = (*reader)->timeOf(record->text);
      if (time.kind != TimeKind::none) {
        if (range.firstTime.kind == TimeKind::none) range.firstTime = time;
        range.lastTime = time;
        addTime(listed, time);
      }
      std::u16string text = record->text.substr(0, kRecordTextLimit);
      replacements += redactTextBlock(text, *redactor);
      const std::string bytes = utf16ToUtf8(text) + "\n";
      hash.update(bytes);
      if (!writeMember(bytes)) return false;
      memberBytes += bytes.size();
      ++range.records;
      range.lines += static_cast<std::uint32_t>(std::max<std::uint64_t>(record->lineCount, 1));
      ++listed.records;
      addReadBytes(record->end - position);
      position = record->end;
    }
    range.artifactLength = memberBytes - range.artifactOffset;
    listed.ranges.push_back(range);
  }
  if (auto ended = writer_->endEntry(); !ended) return failWrite(ended.error());
  auto digest = hash.finish();
  if (!digest) return failWrite(digest.error());
  ManifestArtifact artifact;
  artifact.path = path;
  artifact.role = u"original";
  artifact.source = entry.number;
  artifact.bytes = memberBytes;
  artifact.sha256 = digestHex(*digest);
  artifact.storedEncoding = u"UTF-8";
  artifact.sourceEncoding = encodingDisplayName(source.encoding);
  artifact.redacted = true;
  artifact.replacements = replacements;
  request_.manifest.artifacts.push_back(std::move(artifact));
  addRedactionTallies(request_.manifest, talliesOf(*redactor));
  addHits(true);
  std::lock_guard lock(mutex_);
  status_.records += listed.records;
  status_.replacements += replacements;
  return true;
}

bool EvidenceCaptureJob::writeWholeFile() {
  const EvidenceCaptureSource& source = request_.sources.front();
  ManifestSource& listed = request_.manifest.sources.front();
  if (!wholeMember_) {
    auto file = FileSource::open(source.path);
    if (!file)
      return fail(u"The file cannot be read: " + errorText(file.error()),
                  EvidenceFailureKind::sourceUnavailable);
    wholeFile_ = std::move(*file);
    std::u16string problem;
    auto redactor = compileRedactionRules(request_.userRules, source.formatId, source.path, &problem);
    if (!redactor)
      return fail(u"Capture failed due to a redaction error: " + problem, EvidenceFailureKind::captureFailed);
    WholeFileMember::Input input;
    input.file = wholeFile_.get();
    input.displayName = source.name;
    input.lengthAtCapture = source.lengthAtCapture;
    input.sourceIndex = 1;
    input.readRate = environment_.fullFileReadRate;
    input.packageLimit = packageLimit();
    wholeMember_ = std::make_unique<WholeFileMember>(input, std::move(*redactor));
    setPhase(u"reading " + source.name);
  }
  const std::uint64_t before = sink_->size();
  const bool more = wholeMember_->step(*writer_, cancel_.get());
  addReadBytes(sink_->size() - before);
  if (const auto& failure = wholeMember_->failure()) {
    const EvidenceFailureKind kind =
        failure->code == "source_unavailable"        ? EvidenceFailureKind::sourceUnavailable
        : failure->code == "evidence_limit_exceeded" ? EvidenceFailureKind::limitExceeded
        : failure->code == "cancelled"               ? EvidenceFailureKind::cancelled
                                                     : EvidenceFailureKind::packageWriteFailed;
    return fail(failure->message, kind);
  }
  if (more) {
    std::lock_guard lock(mutex_);
    delayMs_ = wholeMember_->delay().count();
    return true;
  }
  ManifestArtifact artifact = wholeMember_->artifact();
  listed.ranges.push_back(wholeMember_->range());
  listed.exactSourceBytes = artifact.exactSourceBytes;
  listed.records = wholeMember_->lines();
  request_.manifest.artifacts.push_back(artifact);
  addRedactionTallies(request_.manifest, talliesOf(wholeMember_->redactor()));
  {
    std::lock_guard lock(mutex_);
    status_.records = wholeMember_->lines();
    status_.replacements = artifact.replacements;
    status_.firstData = preciseNow();
  }
  wholeMember_.reset();
  wholeFile_.reset();
  phase_ = finishing;
  return true;
}

}  // namespace qv
