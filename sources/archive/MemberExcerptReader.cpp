/*
 * Cuts the text around a byte range out of an archive entry, in short steps that the caller
 * repeats while step() gives true. The first successful step opens the stream, checks the
 * archive's identity and guesses the encoding from the entry's head. Later steps decode a slice
 * each, up to a target past the range or to the entry's end, and pin the stream's window on the
 * way. The last one cuts the excerpt from the decoded bytes. Success and failure both end in
 * finish(), which keeps the outcome and lets the stream go.
 */
#include "sources/archive/MemberExcerptReader.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "sources/lines/BlockCache.h"
#include "sources/lines/LineScanner.h"

namespace qv {

namespace {

constexpr std::uint64_t kTargetSlack = 1'048'576;
constexpr std::uint64_t kMaxContextReach = 4'194'304;
constexpr std::uint64_t kCacheBlockBytes = 65'536;
constexpr std::uint64_t kCacheSlots = 64;

// The read-only window shows CR LF everywhere: carriage returns go, every line feed gets one.
std::u16string uniformLineEnds(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t unit : text) {
    if (unit == u'\r') continue;
    if (unit == u'\n') out += u'\r';
    out += unit;
  }
  return out;
}

// Offsets of decoded bytes in the entry. The selection may still reach outside the excerpt here;
// cut() clamps it.
struct LineCut {
  std::uint64_t excerptStart;
  std::uint64_t excerptEnd;
  std::uint64_t selectionStart;
  std::uint64_t selectionEnd;
};

// The line that holds `position`, refused when it is longer than the scanner's line length: the
// scanner then gives a segment that starts inside a line or stops before the data's end without a
// terminator.
Result<LineExtent> holdingLine(LineScanner& scanner, std::uint64_t position) {
  auto start = scanner.lineStartOf(position);
  if (!start) return start.error();
  auto inside = scanner.continuesLine(*start);
  if (!inside) return inside.error();
  auto line = scanner.lineAt(*start);
  if (!line) return line.error();
  bool cut = *inside || (line->nextStart == line->contentEnd && line->contentEnd < scanner.dataEnd());
  if (cut) return makeError(ErrorKind::InvalidData, "member excerpt: line longer than the budget");
  return *line;
}

Result<LineCut> cutLines(LineScanner& scanner, const MemberExcerptRequest& request) {
  auto line = holdingLine(scanner, std::min(request.range.start, scanner.dataEnd()));
  if (!line) return line.error();
  LineCut cut{line->start, line->contentEnd, request.range.start, request.range.end};
  // Without context lines the excerpt is the one line and the selection stays the requested range;
  // with them the whole line becomes the selection.
  if (request.contextLines == 0) return cut;
  cut.selectionStart = line->start;
  cut.selectionEnd = line->contentEnd;
  // Half the budget bounds the context before the line: with a budget of 1,000, a line starting
  // 600 bytes earlier is left out. open() places the anchor with the same half, so reaching
  // further back here could read before the window and restart the decoding.
  const std::uint64_t reach = request.budget / 2;
  for (std::uint32_t i = 0; i < request.contextLines && cut.excerptStart > scanner.dataStart(); ++i) {
    auto previous = scanner.prevLineStart(cut.excerptStart);
    if (!previous) return previous.error();
    if (line->start - *previous > reach || *previous >= cut.excerptStart) break;
    cut.excerptStart = *previous;
  }
  // The lines after are not measured here; cut() checks the whole excerpt against the budget. The
  // excerpt ends at the last line's content, without its terminator.
  std::uint64_t next = line->nextStart;
  for (std::uint32_t i = 0; i < request.contextLines && next < scanner.dataEnd(); ++i) {
    auto following = scanner.lineAt(next);
    if (!following) return following.error();
    if (following->nextStart <= next) break;
    cut.excerptEnd = following->contentEnd;
    next = following->nextStart;
  }
  return cut;
}

}  // namespace

// Until finish() runs, the outcome is a ShareBusy error, so it cannot be taken for an empty
// excerpt.
MemberExcerptReader::MemberExcerptReader(MemberExcerptRequest request, ArchiveCancelFlag cancelFlag)
    : request_(std::move(request)),
      cancelFlag_(std::move(cancelFlag)),
      outcome_(makeError(ErrorKind::ShareBusy, "member excerpt: not read yet")) {}

MemberExcerptReader::~MemberExcerptReader() = default;

// The total must be read before the stream is reset. The result is always false, so that a step
// can end with `return finish(...)`.
bool MemberExcerptReader::finish(Result<MemberExcerpt> outcome) {
  if (outcome && stream_) outcome->decodedTotal = stream_->decodedTotal();
  outcome_ = std::move(outcome);
  stream_.reset();  // frees the pool place
  progress_ = 1.0;
  finished_ = true;
  return false;
}

bool MemberExcerptReader::open() {
  ArchiveReadOptions options;
  options.entry = request_.member.entry;
  options.cancelFlag = cancelFlag_;
  options.pool = ArchivePool::Search;
  auto opened = ArchiveStreamSource::open(request_.member.archivePath, std::move(options));
  if (!opened) {
    // A busy pool is not an outcome: stream_ stays null, so the next step tries to open again, and
    // the delay tells the caller how long to wait.
    if (opened.error().kind == ErrorKind::ShareBusy) {
      retryDelayMs_ = kBusyRetryMs;
      return true;
    }
    return finish(opened.error());
  }
  stream_ = std::move(*opened);
  // The range's offsets mean nothing in another archive. An unknown identity cannot be compared
  // and is let through.
  if (isIdentityKnown(request_.member.identity) && stream_->identity() != request_.member.identity) {
    return finish(makeError(ErrorKind::FileChanged, "member excerpt: another archive"));
  }
  auto sampled = stream_->decodeTo(kSampleBytes);
  if (!sampled) return finish(sampled.error());
  std::vector<std::uint8_t> head(std::min<std::uint64_t>(*sampled, kSampleBytes));
  auto got = stream_->readAt(0, head);
  if (!got) return finish(got.error());
  head.resize(*got);
  encoding_ = guessEncoding(head, {}, kAnsiCodePage);
  decodedEnd_ = *sampled;
  target_ = request_.range.end + kTargetSlack;
  // For a range ending at 10,000,000 with context and a budget of 2,000,000, the target is
  // 10,000,000 + 1,048,576 + 2,000,000 = 13,048,576.
  if (request_.contextLines != 0) target_ += std::min(request_.budget, kMaxContextReach);
  std::uint64_t reachBack = kMaxLineBytes + (request_.contextLines != 0 ? request_.budget / 2 : 0);
  // Subtracting the smaller of the two stops at 0, where the unsigned difference would otherwise
  // wrap for a range near the entry's start.
  anchor_ = request_.range.start - std::min(request_.range.start, reachBack);
  return true;
}

bool MemberExcerptReader::step() {
  retryDelayMs_ = 0;
  // Tested before the cancel flag, so a cancel that comes late does not replace a finished
  // outcome.
  if (finished_) return false;
  if (cancelFlag_ && cancelFlag_->load()) return finish(makeError(ErrorKind::Cancelled, "member excerpt"));
  if (!stream_) return open();
  if (decodedEnd_ < target_ && !stream_->atEnd()) {
    std::uint64_t next = std::min(decodedEnd_ + kSliceBytes, target_);
    // Before the anchor is pinned, no slice asks for more than its first byte; a longer one could
    // let the window move past it. If the sample already covers the anchor, this step only pins
    // it.
    if (!anchored_) next = std::min(next, anchor_ + 1);
    auto reached = stream_->decodeTo(next);
    if (!reached) return finish(reached.error());
    decodedEnd_ = *reached;
    if (!anchored_ && decodedEnd_ > anchor_) {
      // A read at the first byte the cut may need makes the stream keep its window from there on,
      // so cutting the excerpt does not decode the log a second time.
      std::uint8_t byte = 0;
      if (auto pinned = stream_->readAt(anchor_, std::span(&byte, 1)); !pinned) return finish(pinned.error());
      anchored_ = true;
    }
    // Decoding may pass the target, so the share is capped; 1.0 is left to finish().
    progress_ = std::min(
        0.99, static_cast<double>(decodedEnd_) / static_cast<double>(std::max<std::uint64_t>(target_, 1)));
    return true;
  }
  if (decodedEnd_ < request_.range.start || decodedEnd_ < request_.range.end) {
    return finish(makeError(ErrorKind::FileChanged, "member excerpt: shorter than the result"));
  }
  return finish(cut());
}

Result<MemberExcerpt> MemberExcerptReader::cut() {
  BlockCache cache(stream_.get(), kCacheBlockBytes, kCacheSlots);
  LineScanner scanner(cache, kMaxLineBytes);
  // The scanner takes the decoded end as the end of the data, so it has no reason to ask for bytes
  // not yet decoded.
  scanner.reset(encoding_, decodedEnd_);
  LineCut lines{request_.range.start, request_.range.end, request_.range.start, request_.range.end};
  if (request_.wholeLines) {
    auto found = cutLines(scanner, request_);
    if (!found) return found.error();
    lines = *found;
  }
  // The start is clamped first and the end then against it, which keeps the four bounds in
  // ascending order. For an excerpt of 100 to 180 and a range of 150 to 182, the selection becomes
  // 150 to 180.
  lines.selectionStart = std::clamp(lines.selectionStart, lines.excerptStart, lines.excerptEnd);
  lines.selectionEnd = std::clamp(lines.selectionEnd, lines.selectionStart, lines.excerptEnd);
  if (lines.excerptEnd - lines.excerptStart > request_.budget) {
    return makeError(ErrorKind::InvalidData, "member excerpt: larger than the limit");
  }
  const std::uint64_t bounds[4] = {lines.excerptStart, lines.selectionStart, lines.selectionEnd,
                                   lines.excerptEnd};
  std::u16string pieces[3];
  std::vector<std::uint8_t> bytes;
  // The three pieces are decoded apart because the selection is given in UTF-16 units, which byte
  // offsets do not tell. Pieces of 5 and 3 units give a selection from 5 to 8, counted after the
  // line ends were changed.
  for (int i = 0; i < 3; ++i) {
    if (auto read = scanner.readBytes(bounds[i], bounds[i + 1], bytes); !read) return read.error();
    decodeLineBytes(encoding_, bytes, pieces[i]);
    if (request_.contextLines != 0) pieces[i] = uniformLineEnds(pieces[i]);
  }
  MemberExcerpt excerpt;
  excerpt.byteStart = lines.excerptStart;
  excerpt.byteEnd = lines.excerptEnd;
  excerpt.selectionStart = pieces[0].size();
  excerpt.selectionEnd = pieces[0].size() + pieces[1].size();
  excerpt.text = pieces[0] + pieces[1] + pieces[2];
  return excerpt;
}

std::u16string excerptErrorText(const Error& error) {
  switch (error.kind) {
    case ErrorKind::NotFound:
      return u"the archive or its entry is no longer there";
    case ErrorKind::FileChanged:
      return u"the archive was replaced since the search - search again";
    case ErrorKind::InvalidData:
      // The archive reader's own contexts: the log is damaged, not its line too long.
      if (std::string_view(error.context).starts_with("archive"))
        return archiveErrorText(ArchiveFailure::Damaged);
      // Both InvalidData refusals made above end here: the overlong line and the excerpt over its
      // budget.
      return u"the line is too long to show from here";
    case ErrorKind::Cancelled:
      return u"cancelled";
    case ErrorKind::Unsupported:
      return archiveErrorText(ArchiveFailure::Unsupported);
    case ErrorKind::LimitExceeded:
      return archiveErrorText(ArchiveFailure::SafetyLimit);
    case ErrorKind::AccessDenied:
    case ErrorKind::SharingViolation:
    case ErrorKind::IoError:
    case ErrorKind::TimedOut:
      return archiveErrorText(ArchiveFailure::Unreadable);
    case ErrorKind::ShareBusy:
      return archiveErrorText(ArchiveFailure::ReadersBusy);
    default:
      return archiveErrorText(ArchiveFailure::Damaged);
  }
}

}  // namespace qv
