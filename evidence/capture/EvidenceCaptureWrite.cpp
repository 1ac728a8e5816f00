// The capture's writing: the kept ranges of each log as its original.txt, their records as
// records.jsonl when parsed records are kept, and a whole file kept entire; all of it redacted.

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

#include "ai/redaction/RedactionSet.h"
#include "core/base/Error.h"
#include "core/text/find/UnitSearch.h"
#include "core/text/utf/Utf.h"
#include "evidence/capture/EvidenceCaptureJob.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/redactionrules/SecretFieldValues.h"
#include "evidence/zip/PackageFileSink.h"
#include "evidence/zip/ZipWriter.h"
#include "formats/record/ParsedRecord.h"
#include "incidents/capture/RecordFileReader.h"
#include "incidents/model/OccurrenceJson.h"
#include "sources/archive/ArchiveEntrySource.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/file/FileSource.h"
#include "sources/text/TextEncoding.h"

namespace qv {

namespace {

constexpr std::size_t kMaxRecordFields = 64;
constexpr std::size_t kMaxFieldNameChars = 256;
constexpr std::size_t kMaxFieldValueChars = 1'024;

void addTime(ManifestSource& source, const RecordTime& time) {
  if (time.kind != TimeKind::instant) return;
  if (source.from == 0 || time.ticks < source.from) source.from = time.ticks;
  if (time.ticks > source.to) source.to = time.ticks;
}

constexpr std::array<char16_t, 1> kLineFeed = {u'\n'};

// How far back from a kept range the redaction reads: the records of a private key block, with room.
constexpr std::size_t kRecordsReadBeforeRange = 64;
constexpr std::size_t kUnitsReadBeforeRange = 65'536;

// The records just before a kept range are read, not written: a private key block they open, or a name
// at their end whose value opens the range's first line, carries into the range as it does in the log.
void followRecordsBefore(RecordFileReader& reader, std::uint64_t start, RedactionSet& redactor) {
  redactor.clearCarriedState();
  const std::vector<std::u16string> before =
      reader.recordTextsBefore(start, kRecordsReadBeforeRange, kUnitsReadBeforeRange);
  for (auto text = before.rbegin(); text != before.rend(); ++text) {
    for (std::size_t begin = 0; begin <= text->size();) {
      // Found eight units at a time: every line of 64 records before each range is followed.
      const std::size_t newline = firstOfUnits(*text, begin, kLineFeed);
      std::u16string_view line = std::u16string_view(*text).substr(begin, newline - begin);
      if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
      redactor.followLine(line);
      begin = newline + 1;
    }
  }
}

// The line end that closes a record's bytes ("\r\n", "\n", "\r" or none), as UTF-8.
std::string_view lineEndOf(const std::vector<std::uint8_t>& raw, const TextEncoding& encoding) {
  const std::size_t unit =
      encoding.kind == EncodingKind::Utf16Le || encoding.kind == EncodingKind::Utf16Be ? 2 : 1;
  const auto unitAt = [&](std::size_t fromEnd) -> int {
    if (raw.size() < fromEnd * unit) return -1;
    const std::size_t at = raw.size() - fromEnd * unit;
    if (unit == 1) return raw[at];
    const bool little = encoding.kind == EncodingKind::Utf16Le;
    const unsigned value = little ? raw[at] | (raw[at + 1] << 8) : (raw[at] << 8) | raw[at + 1];
    return static_cast<int>(value);
  };
  if (unitAt(1) == '\n') return unitAt(2) == '\r' ? "\r\n" : "\n";
  if (unitAt(1) == '\r') return "\r";
  return {};
}

}  // namespace

std::vector<RedactionTally> redactionTalliesOf(const RedactionSet& redactor) {
  std::vector<RedactionTally> tallies;
  for (const RedactionRuleStats& stats : redactor.statistics)
    tallies.push_back({stats.id, stats.name, static_cast<std::uint32_t>(stats.version), stats.builtin,
                       stats.replacements, stats.uncheckedLines});
  return tallies;
}

std::size_t redactTextBlock(std::u16string& text, RedactionSet& redactor) {
  // Most records are one line: redacted where they are, with no copy.
  if (firstOfUnits(text, 0, kLineFeed) == text.size()) {
    const bool carriageReturn = !text.empty() && text.back() == u'\r';
    if (carriageReturn) text.pop_back();
    const std::size_t replacements = redactor.redactLine(text);
    if (carriageReturn) text += u'\r';
    return replacements;
  }
  std::u16string out;
  out.reserve(text.size());
  std::size_t replacements = 0;
  std::size_t begin = 0;
  // The record is read whole first: a secret may run from one of its lines to the next.
  redactor.beginRecord(text);
  // One line's room for all the record's lines.
  std::u16string line;
  while (begin <= text.size()) {
    const std::size_t end = firstOfUnits(text, begin, kLineFeed);
    const bool last = end == text.size();
    line.assign(text, begin, end - begin);
    const bool carriageReturn = !line.empty() && line.back() == u'\r';
    if (carriageReturn) line.pop_back();
    replacements += redactor.redactLine(line);
    out += line;
    if (carriageReturn) out += u'\r';
    if (last) break;
    out += u'\n';
    begin = end + 1;
  }
  redactor.endRecord();
  text = std::move(out);
  return replacements;
}

bool EvidenceCaptureJob::writeOriginalText(PlanEntry& entry) {
  const EvidenceCaptureSource& source = request_.sources[entry.source];
  ManifestSource& listed = request_.manifest.sources[entry.number - 1];
  const auto addHits = [&](bool captured) {
    const auto& ranges = entry.ranges;
    // The hits' ranges lie in order and apart: each hit's is found by halves, not among them all (a
    // capture of thousands of hits has thousands of ranges). Ranges in any other order are all read, and
    // the last that holds a hit names it.
    const bool apart = std::adjacent_find(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) {
                         return b.first < a.second;
                       }) == ranges.end();
    const auto rangeOf = [&](std::uint64_t at) -> std::optional<std::size_t> {
      if (apart) {
        const auto after =
            std::upper_bound(ranges.begin(), ranges.end(), at,
                             [](std::uint64_t value, const auto& r) { return value < r.first; });
        if (after == ranges.begin() || at >= std::prev(after)->second) return std::nullopt;
        return static_cast<std::size_t>(std::prev(after) - ranges.begin());
      }
      std::optional<std::size_t> holding;
      for (std::size_t r = 0; r < ranges.size(); ++r)
        if (at >= ranges[r].first && at < ranges[r].second) holding = r;
      return holding;
    };
    for (const EvidenceCaptureHit& hit : source.hits) {
      ManifestHit m;
      m.source = entry.number;
      m.resultIndex = hit.resultIndex;
      m.recordStart = hit.recordStart;
      m.lineStart = hit.lineStart;
      m.matchBegin = hit.matchBegin;
      m.matchEnd = hit.matchEnd;
      m.line = hit.line;
      m.time = hit.time;
      m.captured = false;
      if (const std::optional<std::size_t> range = captured ? rangeOf(hit.recordStart) : std::nullopt) {
        m.captured = true;
        m.range = static_cast<std::uint32_t>(*range);
      }
      request_.manifest.hits.push_back(m);
    }
  };
  if (!entry.content || entry.ranges.empty()) {
    addHits(false);
    return true;
  }
  std::unique_ptr<RecordFileReader> reader;
  // Rotated or replaced between planning and writing: the package says so and goes on.
  if (const Reopen reopened = reopenSource(entry, reader); reopened != Reopen::ready) {
    if (reopened == Reopen::unavailable) addHits(false);
    return true;
  }
  std::optional<RedactionSet> redactor = memberRedactor(source.formatId, source.path);
  if (!redactor) return false;
  setPhase(u"writing " + source.name);
  if (!beginMember(packageMemberPath(entry.number, "original.txt"))) return false;
  std::uint64_t replacements = 0;
  // A UTF-8 log's records that redaction left alone are written as the log's own bytes, line ends and
  // all, so that a range's hash is the hash of those bytes on disk; any other record is its text as
  // UTF-8, closed by the line end it had.
  const bool utf8 = source.encoding.kind == EncodingKind::Utf8;
  bool exact = utf8;
  std::vector<std::uint8_t> raw;
  std::string line;
  const bool secretFields = source.format && mayNameSecretFields(*source.format, *redactor);
  for (const auto& [start, end] : entry.ranges) {
    followRecordsBefore(*reader, start, *redactor);
    ManifestRange range;
    range.sourceStart = start;
    range.sourceEnd = end;
    range.artifactOffset = memberBytes_;
    for (std::uint64_t position = start; position < end;) {
      if (cancelled()) return fail({}, EvidenceFailureKind::cancelled);
      // Each step goes on from the end of the last, so a record the limits cut is written piece by piece,
      // each piece once, and whole: original.txt holds every byte of the range.
      auto record = reader->recordFrom(position, RecordFileReader::kWholeRecordText);
      if (!record) {
        // The member keeps what was read; the source says where it stopped.
        listed.state = u"partial";
        listed.notes.push_back(u"the file could not be read to the end of a range: " +
                               errorText(record.error()));
        break;
      }
      if (record->end <= position) break;
      const RecordTime time = reader->timeOf(record->text);
      if (time.kind != TimeKind::none) {
        if (range.firstTime.kind == TimeKind::none) range.firstTime = time;
        range.lastTime = time;
        addTime(listed, time);
      }
      std::u16string& text = record->text;
      std::size_t changed = redactTextBlock(text, *redactor);
      if (secretFields) changed += redactSecretFieldValues(text, *source.format, *redactor);
      replacements += changed;
      if (const Status read = reader->readBytes(position, record->end, raw); !read) {
        listed.state = u"partial";
        listed.notes.push_back(u"the file could not be read to the end of a range: " +
                               errorText(read.error()));
        break;
      }
      // The log's own bytes are written from the read buffer; a changed record is made in `line`.
      std::string_view written(reinterpret_cast<const char*>(raw.data()), raw.size());
      if (!utf8 || changed != 0) {
        exact = false;
        line = utf16ToUtf8(text);
        std::string_view lineEnd = lineEndOf(raw, source.encoding);
        // A record's text may keep the carriage return of its line end.
        if (!text.empty() && text.back() == u'\r' && !lineEnd.empty() && lineEnd.front() == '\r')
          lineEnd.remove_prefix(1);
        line += lineEnd;
        // Around it the range keeps the log's own bytes: the manifest names what redaction changed.
        if (utf8) range.noteChanged({position, record->end, memberBytes_, line.size()});
        written = line;
      }
      if (!writeHashed(written)) return false;
      ++range.records;
      range.lines += static_cast<std::uint32_t>(std::max<std::uint64_t>(record->lineCount, 1));
      ++listed.records;
      addReadBytes(record->end - position);
      position = record->end;
    }
    range.artifactLength = memberBytes_ - range.artifactOffset;
    listed.ranges.push_back(range);
  }
  ManifestArtifact artifact;
  artifact.role = u"original";
  artifact.source = entry.number;
  artifact.sourceEncoding = encodingDisplayName(source.encoding);
  artifact.redacted = true;
  artifact.replacements = replacements;
  artifact.exactSourceBytes = exact && replacements == 0;
  listed.exactSourceBytes = artifact.exactSourceBytes;
  if (!endMember(std::move(artifact))) return false;
  addRedactionTallies(request_.manifest, redactionTalliesOf(*redactor));
  addHits(true);
  {
    std::lock_guard lock(mutex_);
    status_.records += listed.records;
    status_.replacements += replacements;
  }
  return !request_.manifest.context.parsedRecords || writeRecords(entry, *reader);
}

bool EvidenceCaptureJob::writeRecords(PlanEntry& entry, RecordFileReader& reader) {
  const EvidenceCaptureSource& source = request_.sources[entry.source];
  std::optional<RedactionSet> redactor = memberRedactor(source.formatId, source.path);
  if (!redactor) return false;
  if (!beginMember(packageMemberPath(entry.number, "records.jsonl"))) return false;
  std::uint64_t replacements = 0;
  ParsedRecord parsed;
  const bool secretFields = source.format && mayNameSecretFields(*source.format, *redactor);
  for (const auto& [start, end] : entry.ranges) {
    followRecordsBefore(reader, start, *redactor);
    for (std::uint64_t position = start; position < end;) {
      if (cancelled()) return fail({}, EvidenceFailureKind::cancelled);
      // Read whole, as for original.txt, so that a long piece counts all its lines.
      auto record = reader.recordFrom(position, RecordFileReader::kWholeRecordText);
      if (!record || record->end <= position) break;
      KeptRecord kept;
      kept.start = record->start;
      kept.lines = static_cast<std::uint32_t>(std::max<std::uint64_t>(record->lineCount, 1));
      kept.time = reader.timeOf(record->text);
      // Redacted whole before it is cut: a secret the cut runs through is known only by its whole shape.
      replacements += redactTextBlock(record->text, *redactor);
      if (secretFields) replacements += redactSecretFieldValues(record->text, *source.format, *redactor);
      kept.cut = record->textTruncated || record->text.size() > kRecordTextLimit;
      kept.text = record->text.substr(0, kRecordTextLimit);
      kept.hit = std::any_of(source.hits.begin(), source.hits.end(),
                             [&](const EvidenceCaptureHit& hit) { return hit.recordStart == record->start; });
      // Fields come from the redacted text, so a secret never reaches the package through them.
      if (source.format && source.format->parseLine(kept.text, parsed))
        for (const RecordField& field : parsed.fields) {
          if (kept.fields.size() == kMaxRecordFields) break;
          kept.fields.emplace_back(std::u16string(field.name.substr(0, kMaxFieldNameChars)),
                                   std::u16string(field.value.substr(0, kMaxFieldValueChars)));
        }
      if (!writeHashed(recordLineJson(kept) + "\n")) return false;
      position = record->end;
    }
  }
  return endRedactedMember(u"records", entry.number, replacements, *redactor);
}

std::optional<RedactionSet> EvidenceCaptureJob::memberRedactor(std::u16string_view formatId,
                                                               std::u16string_view path) {
  auto redactor = compileRedactionRules(request_.userRules, formatId, path);
  if (!redactor) {
    fail(u"Capture failed due to a redaction error: " + redactor.problem(),
         EvidenceFailureKind::captureFailed);
    return std::nullopt;
  }
  return std::move(*redactor);
}

bool EvidenceCaptureJob::endRedactedMember(std::u16string role, std::uint32_t source,
                                           std::uint64_t replacements, const RedactionSet& redactor) {
  ManifestArtifact artifact;
  artifact.role = std::move(role);
  artifact.source = source;
  artifact.redacted = true;
  artifact.replacements = replacements;
  if (!endMember(std::move(artifact))) return false;
  addRedactionTallies(request_.manifest, redactionTalliesOf(redactor));
  std::lock_guard lock(mutex_);
  status_.replacements += replacements;
  return true;
}

bool EvidenceCaptureJob::writeWholeFile() {
  const EvidenceCaptureSource& source = request_.sources.front();
  ManifestSource& listed = request_.manifest.sources.front();
  if (!wholeMember_) {
    if (source.member) {
      // The entry's decoded text, as its tab shows it: the archive file's own bytes are not the log, and
      // would pass the redaction unread.
      ArchiveEntryStart start = startArchiveEntry(*source.member);
      if (start.busy) {
        std::lock_guard lock(mutex_);
        delayMs_ = kSourceWaitMs;
        return true;
      }
      if (!start.entry)
        return fail(u"The file cannot be read: " + start.problem, EvidenceFailureKind::sourceUnavailable);
      wholeFile_ = std::move(start.entry);
    } else {
      auto file = FileSource::open(source.path);
      if (!file)
        return fail(u"The file cannot be read: " + errorText(file.error()),
                    EvidenceFailureKind::sourceUnavailable);
      wholeFile_ = std::move(*file);
    }
    std::optional<RedactionSet> redactor = memberRedactor(source.formatId, source.path);
    if (!redactor) return false;
    WholeFileMember::Input input;
    input.file = wholeFile_.get();
    // A compressed log is kept decompressed, so its member takes the name of what it holds.
    input.displayName = source.member && source.member->entry.empty()
                            ? std::u16string(stripCompressionSuffix(source.name))
                            : source.name;
    input.lengthAtCapture = source.member ? UINT64_MAX : source.lengthAtCapture;
    input.toItsEnd = source.member.has_value();
    input.sourceIndex = 1;
    input.readRate = environment_.fullFileReadRate;
    input.packageLimit = packageLimit();
    input.format = source.format;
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
    if (const ArchiveFailure stop = wholeFile_->readStopped();
        failure->code == "source_unavailable" && stop != ArchiveFailure::None)
      return fail(u"The file could not be read to its end: " + archiveErrorText(stop), kind);
    return fail(failure->message, kind);
  }
  if (more) {
    std::lock_guard lock(mutex_);
    delayMs_ = wholeMember_->delay().count();
    return true;
  }
  ManifestArtifact artifact = wholeMember_->artifact();
  listed.ranges.push_back(wholeMember_->range());
  listed.notes.push_back(u"records are not counted for a whole file (its lines are)");
  listed.lengthAtCapture = wholeMember_->length();
  // What came before the stop is kept; the package says the entry is not whole, and why.
  if (const ArchiveFailure stop = wholeFile_->readStopped(); stop != ArchiveFailure::None) {
    listed.state = u"partial";
    listed.notes.push_back(u"not read to its end: " + archiveErrorText(stop));
  }
  listed.exactSourceBytes = artifact.exactSourceBytes;
  listed.records = wholeMember_->lines();
  request_.manifest.artifacts.push_back(artifact);
  addRedactionTallies(request_.manifest, redactionTalliesOf(wholeMember_->redactor()));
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
