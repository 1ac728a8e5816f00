#include "documents/records/RecordFraming.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/text/display/DisplayText.h"
#include "documents/records/LineAround.h"
#include "formats/record/MultiLineRecord.h"

namespace qv {

namespace {

// The decoded content of one line piece; the trailing bytes of a character still being written at the
// end of the data are left out.
Status decodeLine(LineScanner& scanner, const LineExtent& line, std::vector<std::uint8_t>& scratch,
                  std::u16string& text) {
  text.clear();
  // Read in place where the line lies in one block (most do): a copy first cost as much as the decoding.
  auto bytes = scanner.viewBytes(line.start, line.contentEnd, scratch);
  if (!bytes) return bytes.error();
  std::size_t length = bytes->size();
  if (line.contentEnd >= scanner.dataEnd()) length -= incompleteTailLength(scanner.encoding(), *bytes);
  decodeLineBytes(scanner.encoding(), bytes->first(length), text);
  return ok();
}

// Asks the format whether `line` continues the record of the piece before it; only asked when that
// piece has a terminator (a piece without one is always continued).
class ContinuationTest {
 public:
  ContinuationTest(LineScanner& scanner, const FormatContext& format, std::vector<std::uint8_t>& scratch)
      : scanner_(scanner), format_(format), scratch_(scratch), limits_(recordFramingLimits(format)) {}

  const FramingLimits& limits() const { return limits_; }

  Result<bool> continues(const LineExtent& line, const LineExtent& previous) {
    if (!hasTerminator(previous)) return true;
    if (!limits_.multiLine) return false;
    if (auto decoded = decodeHead(line); !decoded) return decoded.error();
    previousText_.clear();
    if (limits_.mode == 2) {
      if (auto decoded = decodeLine(scanner_, previous, scratch_, previousText_); !decoded)
        return decoded.error();
    }
    return format_.continuesRecord(lineText_, previousText_);
  }

  // The same answer from texts the caller decoded already (each decodeLine of its line): a line with its
  // terminator is its head whole, so nothing is read again.
  Result<bool> continuesDecoded(const LineExtent& line, std::u16string_view lineText,
                                const LineExtent& previous, std::u16string_view previousText) {
    if (!hasTerminator(previous)) return true;
    if (!limits_.multiLine) return false;
    if (hasTerminator(line))
      return format_.continuesRecord(lineText, limits_.mode == 2 ? previousText : std::u16string_view());
    return continues(line, previous);
  }

 private:
  // The scanner cuts long lines at fixed offsets, so a line's first piece may hold only a few characters
  // of its head: the test sees the line's text up to kHeadUnits.
  Status decodeHead(const LineExtent& line) {
    if (auto decoded = decodeLine(scanner_, line, scratch_, lineText_); !decoded) return decoded;
    for (LineExtent piece = line;
         !hasTerminator(piece) && piece.nextStart < scanner_.dataEnd() && lineText_.size() < kHeadUnits;) {
      auto next = scanner_.lineAt(piece.nextStart);
      if (!next) return next.error();
      piece = *next;
      if (auto decoded = decodeLine(scanner_, piece, scratch_, pieceText_); !decoded) return decoded;
      lineText_ += pieceText_;
    }
    return ok();
  }

  static constexpr std::size_t kHeadUnits = 4096;

  LineScanner& scanner_;
  const FormatContext& format_;
  std::vector<std::uint8_t>& scratch_;
  FramingLimits limits_;
  std::u16string lineText_;
  std::u16string pieceText_;
  std::u16string previousText_;
};

// The start of the line holding `position`. A walk forward asks from each record's end: a position
// right after a line feed starts its line, with no search back for it.
Result<std::uint64_t> lineStartHolding(LineScanner& scanner, std::uint64_t position) {
  if (position == scanner.dataStart() && position < scanner.dataEnd()) return position;
  if (position > scanner.dataStart() && position + scanner.unitSize() <= scanner.dataEnd() &&
      position % scanner.unitSize() == scanner.dataStart() % scanner.unitSize()) {
    auto before = scanner.unitAt(position - scanner.unitSize());
    if (before && *before == u'\n') return position;
  }
  return scanner.lineStartOf(position);
}

struct Frame {
  LineExtent first;
  LineExtent last;
  std::uint64_t lines = 1;
  RecordSpanStatus status = RecordSpanStatus::closed;
};

// Walks back from the line holding the position to the record's first line. The record never grows
// past the limits counted up to the end of the holding line, so that line always stays inside.
Result<Frame> walkBackward(LineScanner& scanner, ContinuationTest& test, const LineExtent& holding) {
  const FramingLimits& limits = test.limits();
  Frame frame{holding, holding};
  while (frame.first.start > scanner.dataStart()) {
    auto previousStart = scanner.prevLineStart(frame.first.start);
    if (!previousStart) return previousStart.error();
    auto previous = scanner.lineAt(*previousStart);
    if (!previous) return previous.error();
    auto continues = test.continues(frame.first, *previous);
    if (!continues) return continues.error();
    if (!*continues) break;
    if (frame.lines + 1 > limits.maxLines || holding.nextStart - previous->start > limits.maxBytes) {
      frame.status = RecordSpanStatus::split;
      break;
    }
    frame.first = *previous;
    ++frame.lines;
  }
  return frame;
}

// Walks on from the frame's last line; a record the caller knows is cut at `stop` ends there as split.
Status walkForward(LineScanner& scanner, ContinuationTest& test, std::uint64_t stop, Frame& frame) {
  const FramingLimits& limits = test.limits();
  RecordSpanStatus status = RecordSpanStatus::closed;
  for (;;) {
    if (frame.last.nextStart >= scanner.dataEnd()) {
      // A one-line record with its terminator is complete; anything else may still grow.
      const bool complete = !limits.multiLine && hasTerminator(frame.last);
      status = complete ? RecordSpanStatus::closed : RecordSpanStatus::open;
      break;
    }
    auto next = scanner.lineAt(frame.last.nextStart);
    if (!next) return next.error();
    auto continues = test.continues(*next, frame.last);
    if (!continues) return continues.error();
    if (!*continues) break;
    if (next->start >= stop || frame.lines + 1 > limits.maxLines ||
        next->nextStart - frame.first.start > limits.maxBytes) {
      status = RecordSpanStatus::split;
      break;
    }
    frame.last = *next;
    ++frame.lines;
  }
  if (frame.status != RecordSpanStatus::split) frame.status = status;
  return ok();
}

// Appends the record's lines to the span's text until the budget; pieces of one physical line are
// joined without a break and count as one line.
Status collectText(LineScanner& scanner, const Frame& frame, std::uint64_t budget,
                   std::vector<std::uint8_t>& scratch, RecordSpan& span) {
  if (budget == 0) return ok();
  std::u16string text;
  bool breakBefore = false;
  for (std::uint64_t at = frame.first.start; at < frame.last.nextStart;) {
    // The walks found the first and last lines already: most records are one line, found once.
    auto line = at == frame.first.start  ? Result<LineExtent>(frame.first)
                : at == frame.last.start ? Result<LineExtent>(frame.last)
                                         : scanner.lineAt(at);
    if (!line) return line.error();
    if (auto decoded = decodeLine(scanner, *line, scratch, text); !decoded) return decoded;
    const std::size_t needed = text.size() + (breakBefore ? 1 : 0);
    if (span.text.size() + needed > budget) {
      if (breakBefore && span.text.size() < budget) span.text.push_back(u'\n');
      span.text += cutToLength(text, budget - span.text.size());
      span.textTruncated = true;
      return ok();
    }
    if (breakBefore) span.text.push_back(u'\n');
    span.text += text;
    breakBefore = hasTerminator(*line);
    if (breakBefore || line->nextStart >= frame.last.nextStart) ++span.lineCount;
    at = line->nextStart;
  }
  return ok();
}

}  // namespace

namespace {

Result<RecordSpan> frameRecord(LineScanner& scanner, const FormatContext& format, std::uint64_t position,
                               bool lookBack, std::uint64_t stop, std::uint64_t textBudget,
                               std::vector<std::uint8_t>& scratch) {
  if (scanner.dataStart() >= scanner.dataEnd())
    return makeError(ErrorKind::InvalidArgument, "recordAt: empty document");
  auto holdingStart = lineStartHolding(scanner, position);
  if (!holdingStart) return holdingStart.error();
  auto holding = scanner.lineAt(*holdingStart);
  if (!holding) return holding.error();

  ContinuationTest test(scanner, format, scratch);
  auto frame = lookBack ? walkBackward(scanner, test, *holding) : Result<Frame>(Frame{*holding, *holding});
  if (!frame) return frame.error();
  if (auto walked = walkForward(scanner, test, stop, *frame); !walked) return walked.error();

  RecordSpan span;
  span.start = frame->first.start;
  span.end = frame->last.nextStart;
  span.status = frame->status;
  if (auto collected = collectText(scanner, *frame, textBudget, scratch, span); !collected)
    return collected.error();
  return span;
}

}  // namespace

Result<RecordSpan> recordAt(LineScanner& scanner, const FormatContext& format, std::uint64_t position,
                            std::uint64_t textBudget, std::vector<std::uint8_t>& scratch) {
  return frameRecord(scanner, format, position, true, UINT64_MAX, textBudget, scratch);
}

Result<RecordSpan> recordFrom(LineScanner& scanner, const FormatContext& format, std::uint64_t start,
                              std::uint64_t textBudget, std::vector<std::uint8_t>& scratch) {
  return frameRecord(scanner, format, start, false, UINT64_MAX, textBudget, scratch);
}

Result<RecordSpan> recordBefore(LineScanner& scanner, const FormatContext& format, std::uint64_t end,
                                std::uint64_t textBudget, std::vector<std::uint8_t>& scratch) {
  if (end <= scanner.dataStart() || end - scanner.dataStart() < scanner.unitSize())
    return makeError(ErrorKind::InvalidArgument, "recordBefore: no record before the data start");
  const std::uint64_t last = std::min(end, scanner.dataEnd()) - scanner.unitSize();
  return frameRecord(scanner, format, last, true, end, textBudget, scratch);
}

std::vector<std::u16string> recordTextsBefore(LineScanner& scanner, const FormatContext& format,
                                              std::uint64_t end, std::size_t maxRecords,
                                              std::uint64_t maxUnits, std::uint64_t textBudget,
                                              std::vector<std::uint8_t>& scratch) {
  struct Piece {
    LineExtent line;
    std::u16string text;
  };
  std::vector<std::u16string> texts;
  if (scanner.dataStart() >= scanner.dataEnd()) return texts;
  ContinuationTest test(scanner, format, scratch);
  const FramingLimits& limits = test.limits();
  const auto readPiece = [&](std::uint64_t start, Piece& piece) {
    auto line = scanner.lineAt(start);
    if (!line) return false;
    piece.line = *line;
    return static_cast<bool>(decodeLine(scanner, piece.line, scratch, piece.text));
  };
  std::vector<Piece> pieces;  // of the record being framed, its last line first
  std::size_t held = 0;       // pieces in use
  // The line before the record framed last, when it ended that record's walk; every piece is read into
  // `previous` and swapped where it goes, so that their texts keep their room from line to line.
  Piece before;
  bool haveBefore = false;
  Piece previous;
  std::uint64_t units = 0;
  for (std::uint64_t at = end; at > scanner.dataStart() && texts.size() < maxRecords && units < maxUnits;) {
    // Whatever this walk does not follow exactly (a read that fails, lines that do not meet, a text past
    // the budget) is framed by recordBefore itself, so the texts are always the ones it gives.
    const auto frameAsBefore = [&] {
      haveBefore = false;
      auto record = recordBefore(scanner, format, at, textBudget, scratch);
      if (!record || record->start >= at) return false;
      units += record->text.size();
      at = record->start;
      texts.push_back(std::move(record->text));
      return true;
    };
    if (at - scanner.dataStart() < scanner.unitSize()) break;
    if (pieces.empty()) pieces.emplace_back();
    // The line the last record's walk stepped back to ends at `at`: it is the line holding the unit
    // before `at`, already found and read.
    if (haveBefore && before.line.nextStart == at) {
      std::swap(pieces[0], before);
    } else {
      auto holdingStart = scanner.lineStartOf(std::min(at, scanner.dataEnd()) - scanner.unitSize());
      if (!holdingStart) break;
      if (!readPiece(*holdingStart, pieces[0])) {
        if (frameAsBefore()) continue;
        break;
      }
    }
    haveBefore = false;
    held = 1;
    bool exact = pieces[0].line.nextStart == at;
    const LineExtent holding = pieces[0].line;
    while (exact && pieces[held - 1].line.start > scanner.dataStart()) {
      const Piece& first = pieces[held - 1];
      auto previousStart = scanner.prevLineStart(first.line.start);
      if (!previousStart || !readPiece(*previousStart, previous) ||
          previous.line.nextStart != first.line.start) {
        exact = false;
        break;
      }
      auto continues = test.continuesDecoded(first.line, first.text, previous.line, previous.text);
      if (!continues) {
        exact = false;
        break;
      }
      const bool withinLimits =
          held + 1 <= limits.maxLines && holding.nextStart - previous.line.start <= limits.maxBytes;
      if (!*continues || !withinLimits) {
        std::swap(before, previous);
        haveBefore = true;
        break;
      }
      if (held == pieces.size()) pieces.emplace_back();
      std::swap(pieces[held++], previous);
    }
    std::u16string text;
    if (exact) {
      for (std::size_t i = held; i-- > 0;) {
        text += pieces[i].text;
        if (i > 0 && hasTerminator(pieces[i].line)) text.push_back(u'\n');
      }
      exact = text.size() <= textBudget;
    }
    if (!exact) {
      if (frameAsBefore()) continue;
      break;
    }
    units += text.size();
    at = pieces[held - 1].line.start;
    texts.push_back(std::move(text));
  }
  return texts;
}

Result<RecordStep> adjacentRecordStart(LineScanner& scanner, const FormatContext& format,
                                       std::uint64_t position, bool forward,
                                       std::vector<std::uint8_t>& scratch) {
  const std::uint64_t dataStart = scanner.dataStart();
  const std::uint64_t dataEnd = scanner.dataEnd();
  if (dataStart >= dataEnd) return RecordStep{};
  const std::uint64_t at = std::max(position, dataStart);
  if (at >= dataEnd) {
    if (forward) return RecordStep{};
    auto last = recordAt(scanner, format, dataEnd - scanner.unitSize(), 0, scratch);
    if (!last) return last.error();
    return RecordStep{last->start, true};
  }
  auto span = recordAt(scanner, format, at, 0, scratch);
  if (!span) return span.error();
  if (forward) {
    if (span->end < dataEnd && span->end > span->start) return RecordStep{span->end, true};
    return RecordStep{};
  }
  if (span->start <= dataStart) return RecordStep{};
  auto previous = recordAt(scanner, format, span->start - 1, 0, scratch);
  if (!previous) return previous.error();
  return RecordStep{previous->start, true};
}

}  // namespace qv
