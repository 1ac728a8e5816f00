// The trigger of an incident: the file its record is in, read from the copy a copy-and-truncate left
// when the file lost it.

#include "incidents/capture/OccurrenceItemCapture.h"

#include <utility>

namespace qv {

void OccurrenceCapture::openCapturedFile() {
  OccurrenceTrigger& trigger = occurrence_.trigger;
  // A metric trigger keeps its samples from the firing; there is no record to read.
  if (trigger.metric) return;
  if (!captureFile_) {
    if (trigger.readProblem.empty()) trigger.readProblem = u"the file was not available when the alert fired";
    return;
  }
  auto reader = openCaptureReader();
  if (!reader) {
    trigger.readProblem = u"the file could not be read: " + errorText(reader.error());
    return;
  }
  // The snapshot names a file; a file put in its place since is not the one that matched.
  auto identity = (*reader)->identity();
  if (identity && *identity != captureFile_->identity) {
    trigger.readProblem = u"the file was replaced before the record could be read";
    return;
  }
  auto size = (*reader)->fileSize();
  if (!size) {
    trigger.readProblem = u"the file could not be read: " + errorText(size.error());
    return;
  }
  if (*size < trigger.matchEnd) {
    // A copy-and-truncate took the bytes: the document kept those its alert read.
    if (captureFile_->fallback && !captureFile_->held) {
      captureFile_->held = std::exchange(captureFile_->fallback, std::nullopt);
      return openCapturedFile();
    }
    trigger.readProblem = u"the file was truncated before the record was read";
    return;
  }
  (*reader)->setDataEnd(*size);
  auto span = (*reader)->recordAt(trigger.matchBegin);
  if (!span && shrankUnder(span.error(), **reader)) {
    // Emptied while the record was read: as when that happened before.
    if (captureFile_->fallback && !captureFile_->held) {
      captureFile_->held = std::exchange(captureFile_->fallback, std::nullopt);
      return openCapturedFile();
    }
    trigger.readProblem = u"the file was truncated before the record was read";
    return;
  }
  if (!span) {
    trigger.readProblem = u"the record could not be read: " + errorText(span.error());
    return;
  }
  explainTriggerLine(**reader, span->start);
  KeptRecord record = keptRecordOf(*span, **reader, 0, 1);
  record.trigger = true;
  if (auto range = (*reader)->matchInRecord(span->start, trigger.matchBegin, trigger.matchEnd);
      range && *range)
    record.match.push_back(**range);
  if (environment_.previewMode != 0) {
    std::u16string kept;
    if (environment_.previewMode == 1 && !record.match.empty())
      kept = record.text.substr(record.match.front().begin,
                                record.match.front().end - record.match.front().begin);
    record.text = std::move(kept);
    record.match.clear();
    if (!record.text.empty()) record.match.push_back({0, static_cast<std::uint32_t>(record.text.size())});
    record.lines = 1;
    record.cut = false;
    trigger.record = std::move(record);
    trigger.withheld = true;
    return;
  }
  trigger.record = std::move(record);
  triggerBegin_ = span->start;
  triggerEnd_ = span->end;
  triggerMayGrow_ = span->status == RecordSpanStatus::open;
  triggerReader_ = std::move(*reader);
}

Result<std::unique_ptr<RecordFileReader>> OccurrenceCapture::openCaptureReader() const {
  const CaptureFile& file = *captureFile_;
  if (file.held && file.held->file) {
    auto duplicate = file.held->file->duplicate();
    if (!duplicate) return duplicate.error();
    auto size = (*duplicate)->size();
    if (!size) return size.error();
    return std::make_unique<RecordFileReader>(std::move(*duplicate), file.encoding, file.format, *size);
  }
  if (file.held && file.held->kept)
    return std::make_unique<RecordFileReader>(file.held->kept, file.identity, file.encoding, file.format,
                                              file.held->keptStart, file.held->keptEnd);
  auto source = openFile(file.path);
  if (file.descriptor) {
    // The log rotated after the alert read it: its line is in the file the document still had open.
    auto identity = source ? (*source)->identity() : Result<FileIdentity>(source.error());
    if (!identity || *identity != file.identity) source = file.descriptor->duplicate();
  }
  if (!source) return source.error();
  auto size = (*source)->size();
  if (!size) return size.error();
  return std::make_unique<RecordFileReader>(std::move(*source), file.encoding, file.format, *size);
}

void OccurrenceCapture::noteReadFromCopy(const ItemCapture& item, const std::u16string& copy) {
  occurrence_.items[item.index].notes.push_back(
      u"the file was emptied while it was read (copy and truncate): the rest was read from " +
      captureFileNameOf(copy));
}

Result<std::unique_ptr<FileSource>> OccurrenceCapture::openFile(std::u16string_view path) const {
  if (!environment_.openFile) return makeError(ErrorKind::InvalidArgument, "capture: no file opener");
  return environment_.openFile(path);
}

std::optional<OccurrenceCapture::CopyReader> OccurrenceCapture::findTruncatedCopy(
    const std::u16string& path, const RecordFileReader& truncated) {
  const KeptRecord& trigger = occurrence_.trigger.record;
  if (!captureFile_ || trigger.text.empty()) return std::nullopt;
  // The rotation's copy: the previous file the window saw the log go on from, or its first numbered one.
  std::vector<std::u16string> candidates;
  if (environment_.previousFileOfSeries)
    if (std::optional<std::u16string> previous = environment_.previousFileOfSeries(path))
      candidates.push_back(*previous);
  candidates.push_back(path + u".1");
  for (const std::u16string& candidate : candidates) {
    auto source = openFile(candidate);
    if (!source) continue;
    auto identity = (*source)->identity();
    auto size = (*source)->size();
    if (!identity || *identity == captureFile_->identity || !size || *size < triggerEnd_) continue;
    auto reader = std::make_unique<RecordFileReader>(std::move(*source), truncated.encoding(),
                                                     truncated.format(), *size);
    auto span = reader->recordAt(triggerBegin_);
    if (span && span->start == triggerBegin_ && span->text.starts_with(trigger.text))
      return CopyReader{candidate, std::move(reader)};
  }
  return std::nullopt;
}

}  // namespace qv
