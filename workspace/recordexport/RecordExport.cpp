/*
 * Runs an export as a resumable state machine: `prepare` builds the reader, scanner, matcher and
 * framer, then repeated `step` calls move `position_` through the range and gather encoded output
 * until `flush` hands it to the sink. Original bytes without a find are copied in pieces;
 * everything else goes line by line through `writeLine`, and rows of a multi-line format are first
 * gathered in `pending_`. A helper that returns false to end the step has already settled
 * `state_`: failed, or still running when the source must be waited for. `prepare` has to come
 * first, since `step` uses the objects it creates.
 */
#include "workspace/recordexport/RecordExport.h"

#include <algorithm>
#include <charconv>

#include "core/base/Error.h"
#include "core/text/csv/CsvField.h"
#include "formats/profile/FormatContext.h"
#include "search/matchers/TextMatcher.h"
#include "sources/archive/BusyRead.h"
#include "sources/file/FileSource.h"
#include "sources/lines/BlockCache.h"
#include "sources/lines/LineScanner.h"

namespace qv {
namespace {

constexpr std::uint64_t kReaderBlockBytes = 1u << 20;
constexpr std::uint64_t kReaderBlocks = 4;
// Output is gathered up to 262,144 bytes before a write, so short lines do not cost a sink call
// each.
constexpr std::uint64_t kFlushBytes = 256u << 10;
constexpr std::size_t kLongestJsonInteger = 17;
constexpr std::u16string_view kChanged = u"The source file changed or became unreadable during export";

// Cells are written without quotes, so a tab or line break inside a value would split the row.
// Each becomes one space: "a", tab, "b" gives "a b".
std::u16string tsvCell(std::u16string_view text) {
  std::u16string cell(text);
  std::replace_if(
      cell.begin(), cell.end(), [](char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r'; }, u' ');
  return cell;
}

bool hasRecordFormat(const std::shared_ptr<const FormatContext>& format) {
  return format && format->kind != kFormatText;
}

// The digits of a field's integer when JSON may carry it as a number.
std::optional<std::int64_t> jsonInteger(const RecordField& field) {
  // The limit counts a minus sign too. Seventeen digits fit a 64-bit integer, so the parse below
  // cannot overflow; longer values stay quoted strings.
  if (field.type != ValueType::Integer || field.value.empty() || field.value.size() > kLongestJsonInteger)
    return std::nullopt;
  std::string digits;
  for (const char16_t c : field.value) {
    // The cast below keeps only the low byte, so U+0131 would turn into 0x31, the digit "1". Such
    // a value is left as text.
    if (c > 0x7F) return std::nullopt;
    digits.push_back(static_cast<char>(c));
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole value has to be consumed: "12ms" stops after "12" and is refused, and so is "+5",
  // since `from_chars` takes no plus sign.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

RecordExport::RecordExport(RecordExportSource source, RecordExportOptions options, ExportSink& sink)
    : input_(std::move(source)), options_(std::move(options)), sink_(sink) {}

RecordExport::RecordExport(RecordExportSource source, SearchQuery find, RecordExportOptions options,
                           ExportSink& sink)
    : input_(std::move(source)), options_(std::move(options)), sink_(sink), find_(std::move(find)) {}

// Defined here because the header only declares the matcher, cache and scanner, and their
// `unique_ptr` members need the complete types to delete them.
RecordExport::~RecordExport() = default;

RecordExport::State RecordExport::fail(std::u16string text) {
  state_ = State::failed;
  message_ = std::move(text);
  return state_;
}

RecordExport::State RecordExport::readFailed(const Error& error) {
  // Busy is no change of the source: the same read is tried again.
  const BusyRead busy = busyReadOf(error);
  if (!busy.retry) return fail(std::u16string(kChanged));
  waitingForReader_ = busy.waitingForReader;
  retryAfterMs_ = busy.afterMs;
  return state_;
}

// Formats that need whole lines from the first one on. Original bytes and text without a find are
// left out, so they begin exactly at the range's start, even in the middle of a line.
bool RecordExport::lineBased() const {
  return find_.has_value() || options_.format == RecordExportFormat::csv ||
         options_.format == RecordExportFormat::tsv || options_.format == RecordExportFormat::jsonLines;
}

RecordExport::State RecordExport::prepare() {
  if (!input_.source) return fail(u"No source");
  // The cache gets a plain pointer to the source and the scanner a reference to the cache. The
  // members are declared in that order, so they are destroyed in reverse and the scanner goes
  // first.
  reader_ = std::make_unique<BlockCache>(input_.source.get(), kReaderBlockBytes, kReaderBlocks);
  scanner_ = std::make_unique<LineScanner>(*reader_, input_.maxLineLength);
  // The scanner's data ends at the range's end: a line reaching past it is cut there, and the end is
  // aligned down to a whole code unit. The byte order mark of the source is never exported.
  const std::uint64_t mark = bomLength(input_.encoding);
  std::uint64_t end = std::max(input_.rangeEnd, mark);
  end = scanner_->reset(input_.encoding, end);
  input_.rangeStart = std::max(input_.rangeStart, mark);
  input_.rangeEnd = end;
  // The range may be empty or reversed once both ends are adjusted; the test keeps the unsigned
  // subtraction from wrapping.
  total_ = input_.rangeEnd > input_.rangeStart ? input_.rangeEnd - input_.rangeStart : 0;
  if (find_) {
    auto made = makeTextMatcher(*find_, input_.format);
    if (!made) return fail(made.problem().empty() ? std::u16string(u"Invalid search") : made.problem());
    matcher_ = std::move(*made);
  }
  const bool rows = options_.format == RecordExportFormat::csv ||
                    options_.format == RecordExportFormat::tsv ||
                    options_.format == RecordExportFormat::jsonLines;
  if (rows && hasRecordFormat(input_.format) && recordFramingLimits(*input_.format).multiLine)
    framer_ = std::make_unique<RecordFramer>(*input_.format);
  // The first line's start is looked up by the first step: it reads the source, which may have to wait.
  position_ = input_.rangeStart;
  // The mark goes through the same buffer as the text, so it is written once and first, even when
  // the range turns out empty. Original bytes get no added mark.
  if (options_.format != RecordExportFormat::originalBytes) output_ = exportByteOrderMark(options_.encoding);
  return state_;
}

bool RecordExport::flush(bool always) {
  // With `always` false, a buffer below the threshold is left to grow. The end of the export
  // passes true to push out the remainder.
  if (output_.empty() || (!always && output_.size() < kFlushBytes)) return true;
  if (Status written = sink_.write(output_); !written) {
    fail(u"Cannot write the export file: " + std::u16string(errorKindText(written.error().kind)));
    return false;
  }
  bytesWritten_ += output_.size();
  output_.clear();
  return true;
}

bool RecordExport::locateFirstLine() {
  if (located_) return true;
  if (lineBased() && total_ > 0) {
    // Moves back to the start of the line that holds the range's start, so a find or a record
    // parser sees the line whole. For a range from 120 in a line that starts at 100, `position_`
    // becomes 100. `located_` stays false after a busy read, so the next step looks it up again.
    auto start = scanner_->lineStartOf(position_);
    if (!start) {
      if (isBusyRead(start.error()))
        readFailed(start.error());
      else
        fail(u"Cannot read the source");
      return false;
    }
    position_ = *start;
  }
  located_ = true;
  return true;
}

bool RecordExport::followDecoding() {
  // The lead is one piece plus the longest line. From position 0 with a line limit of 65,536
  // bytes, 1,114,112 bytes must be decoded before the export goes on.
  const std::uint64_t wanted = position_ + kPieceBytes + scanner_->maxLineLength();
  if (input_.rangeEnd >= wanted) return true;
  FileSource& entry = *input_.decoding;
  Result<std::uint64_t> known = entry.size();
  if (known && *known < wanted && !entry.isComplete()) known = entry.advance(wanted - *known);
  if (!known) {
    readFailed(known.error());
    return false;
  }
  const bool ended = entry.isComplete();
  // From here the end is fixed, and later steps skip this method.
  if (ended) input_.decoding = nullptr;
  if (*known > input_.rangeEnd) {
    input_.rangeEnd = scanner_->setDataEnd(*known);
    total_ = input_.rangeEnd > input_.rangeStart ? input_.rangeEnd - input_.rangeStart : 0;
  }
  // A line near the decoded end may still grow: it waits for the next slice's decoding.
  return ended || input_.rangeEnd >= wanted;
}

RecordExport::State RecordExport::step(const std::atomic<bool>& cancel) {
  if (state_ != State::running) return state_;
  retryAfterMs_ = 0;
  waitingForReader_ = false;
  const std::uint64_t sliceStart = done_;
  // The test comes before each piece and allows equality, so a slice overshoots a little: with 1
  // MiB pieces, four make exactly 4 MiB, a fifth is still taken, and the slice ends at 5 MiB.
  while (done_ - sliceStart <= kSliceBytes) {
    if (cancel.load()) {
      state_ = State::cancelled;
      return state_;
    }
    if (!locateFirstLine()) return state_;
    if (input_.decoding != nullptr && !followDecoding()) return state_;
    if (position_ >= input_.rangeEnd) {
      // No later line will start a new record, so the last one gathered has to be written here,
      // before the final flush.
      writePendingRecord();
      if (!flush(true)) return state_;
      state_ = State::completed;
      return state_;
    }
    if (options_.format == RecordExportFormat::originalBytes && !matcher_) {
      const std::uint64_t want = std::min(kPieceBytes, input_.rangeEnd - position_);
      bytes_.resize(want);
      auto got = reader_->read(position_, bytes_, input_.rangeEnd);
      if (!got) return readFailed(got.error());
      // `want` is already clamped to the range's end, so a short read means that the source no
      // longer holds those bytes.
      if (*got != want) return fail(std::u16string(kChanged));
      output_.append(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
      position_ += want;
    } else {
      auto line = scanner_->lineAt(position_);
      if (!line) return readFailed(line.error());
      // A line that does not advance would loop forever, and one that passes the end would export
      // bytes outside the range.
      if (line->nextStart <= position_ || line->nextStart > input_.rangeEnd)
        return fail(std::u16string(kChanged));
      // A line is written whole or not at all: one that met a busy source is written again.
      const std::size_t kept = output_.size();
      if (!writeLine(line->start, line->contentEnd, line->nextStart)) {
        output_.resize(kept);
        return state_;
      }
      position_ = line->nextStart;
    }
    if (!flush(false)) return state_;
    const std::uint64_t reached = std::min(position_, input_.rangeEnd);
    // After `locateFirstLine` the position can lie before the range's start, which counts as no
    // progress instead of wrapping below zero.
    done_ = reached > input_.rangeStart ? reached - input_.rangeStart : 0;
  }
  return state_;
}

bool RecordExport::readBytes(std::uint64_t start, std::uint64_t end) {
  if (Status read = scanner_->readBytes(start, end, bytes_); !read) {
    readFailed(read.error());
    return false;
  }
  // Lines were measured by an earlier read; a different length now means that the source changed
  // in between.
  if (bytes_.size() != end - start) {
    fail(std::u16string(kChanged));
    return false;
  }
  return true;
}

bool RecordExport::readText(std::uint64_t start, std::uint64_t end, std::u16string& text) {
  text.clear();
  if (end <= start) return true;
  if (!readBytes(start, end)) return false;
  decodeLineBytes(input_.encoding, bytes_, text);
  return true;
}

void RecordExport::appendEncoded(std::u16string_view text) {
  appendExportText(output_, text, options_.encoding);
}

// Rows have no source line break to preserve, so `preserve` gives CRLF here, the same as `crlf`.
void RecordExport::appendRowEnd() {
  appendEncoded(options_.lineEndings == ExportLineEndings::lf ? u"\n" : u"\r\n");
}

// Writes one line, or adds it to the pending record. Each read comes before `addToRecord`, so a
// line retried after a busy source reaches the framer only once; output already appended is cut
// off by `step`.
bool RecordExport::writeLine(std::uint64_t start, std::uint64_t contentEnd, std::uint64_t end) {
  // Only the text format uses this clipped start. With a find, a range from 120 in a line that
  // starts at 100 is matched from 100 but written from 120. If the range starts inside the line
  // break, this lies past `contentEnd` and the text is empty.
  const std::uint64_t textStart = std::max(start, input_.rangeStart);
  bool matched = true;
  if (matcher_) {
    if (!readText(start, contentEnd, text_)) return false;
    auto match = matcher_->find(text_, 0);
    if (!match) {
      // A matcher error stops the export, because skipping the line would leave a gap that nobody
      // is told about.
      fail(u"The filter could not test every line (" + errorText(match.error()) +
           u"), so the export stopped");
      return false;
    }
    matched = match->found;
    // A record is written whole when any of its lines matches, so its lines are gathered all the same.
    if (!matched && !framer_) return true;
  }
  switch (options_.format) {
    case RecordExportFormat::originalBytes: {
      if (!readBytes(start, end)) return false;
      output_.append(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
      return true;
    }
    case RecordExportFormat::text: {
      if (!readText(textStart, contentEnd, text_)) return false;
      appendEncoded(text_);
      if (end == contentEnd) return true;  // the last line of the file has no break
      if (options_.lineEndings == ExportLineEndings::preserve) {
        std::u16string lineBreak;
        if (!readText(contentEnd, end, lineBreak)) return false;
        appendEncoded(lineBreak);
      } else {
        appendRowEnd();
      }
      return true;
    }
    case RecordExportFormat::csv:
    case RecordExportFormat::tsv:
    case RecordExportFormat::jsonLines: {
      // With a matcher, `text_` already holds the whole line from the test above, so it is not
      // read again.
      if (!matcher_ && !readText(start, contentEnd, text_)) return false;
      if (framer_)
        addToRecord(text_, end - start, matched);
      else
        writeRecord(text_);
      return true;
    }
  }
  return true;
}

void RecordExport::writeRecord(std::u16string_view text) {
  // Without a record format, or when parsing fails or yields no fields, `record_` is not used and
  // the whole text becomes the row.
  const bool parsed =
      hasRecordFormat(input_.format) && input_.format->parseLine(text, record_) && !record_.fields.empty();
  if (options_.format == RecordExportFormat::jsonLines)
    writeJsonLine(parsed, text);
  else
    writeRow(parsed, text);
}

void RecordExport::addToRecord(std::u16string_view line, std::uint64_t lineBytes, bool matched) {
  if (framer_->add(line, lineBytes).startsRecord) {
    // The finished record must go out before `pending_` is overwritten with the new first line.
    writePendingRecord();
    pending_.assign(line);
    pendingMatched_ = matched;
    hasPending_ = true;
    return;
  }
  pending_ += u'\n';
  pending_ += line;
  // One matching line is enough: if the first line does not match but the second does, the flag
  // turns true and the whole record is written.
  pendingMatched_ = pendingMatched_ || matched;
}

void RecordExport::writePendingRecord() {
  if (hasPending_ && pendingMatched_) writeRecord(pending_);
  hasPending_ = false;
  pending_.clear();
}

void RecordExport::writeRow(bool parsed, std::u16string_view whole) {
  const bool csv = options_.format == RecordExportFormat::csv;
  const char16_t separator = csv ? options_.separator : u'\t';
  const auto cell = [&](std::u16string_view text) { return csv ? csvField(text, separator) : tsvCell(text); };
  // The header waits for the first row, because that row's fields fix the columns of the whole
  // table. An export that writes no row has no header either.
  if (!headerWritten_) {
    headerWritten_ = true;
    if (parsed) {
      for (const RecordField& field : record_.fields) columns_.emplace_back(field.name);
    } else {
      columns_ = {u"text"};
    }
    std::u16string header;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (i > 0) header += separator;
      header += cell(columns_[i]);
    }
    appendEncoded(header);
    appendRowEnd();
  }
  std::u16string row;
  const bool textOnly = columns_.size() == 1 && columns_[0] == u"text";
  // When the first row was plain text, the only column is "text". A later record that parses but
  // has no such field would give an empty cell, so its whole text is written instead.
  if (!parsed || (textOnly && record_.fieldByName(u"text") == nullptr)) {
    row = cell(whole);
  } else {
    // Cells are looked up by column name, not by the record's own order. With columns time, level
    // and message, a record without a level gives "10:00,,started".
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (i > 0) row += separator;
      const RecordField* field = record_.fieldByName(columns_[i]);
      row += cell(field ? field->value : std::u16string_view());
    }
  }
  appendEncoded(row);
  appendRowEnd();
}

// Unlike `writeRow`, nothing is shared between rows: each object carries the names of its own
// fields, so records of different shapes keep all their fields.
void RecordExport::writeJsonLine(bool parsed, std::u16string_view whole) {
  std::u16string line = u"{";
  if (!parsed) {
    line += u"\"text\":" + jsonQuote(whole);
  } else {
    bool first = true;
    for (const RecordField& field : record_.fields) {
      if (!first) line += u',';
      first = false;
      line += jsonQuote(field.name);
      line += u':';
      if (const std::optional<std::int64_t> number = jsonInteger(field)) {
        // The number is printed again from its parsed value because JSON allows no leading zeros:
        // "007" becomes 7.
        const std::string digits = std::to_string(*number);
        line.append(digits.begin(), digits.end());
      } else if (field.type == ValueType::Boolean) {
        line += field.value == u"true" || field.value == u"True" ? u"true" : u"false";
      } else {
        line += jsonQuote(field.value);
      }
    }
  }
  line += u'}';
  appendEncoded(line);
  appendRowEnd();
}

}  // namespace qv
