/*
 * Groups lines into records and hands the text of a multi-line record to the parser of its kind.
 * RecordFramer takes the lines in order and asks continuesRecord about each later one, within the
 * limits that recordFramingLimits works out from the context. For a custom format that question
 * goes on to isContinuationLine and its patterns, matched with settings cached per thread.
 * parseMultilineRecord works separately on a finished record: it splits the text into line spans
 * and picks the parser by kind.
 */
#include "formats/record/MultiLineRecord.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/regex/RegexMatch.h"
#include "core/text/display/DisplayText.h"
#include "formats/detection/DetectionTests.h"
#include "formats/families/AppLogFamily.h"
#include "formats/families/AppLogHead.h"
#include "formats/families/CriFamily.h"
#include "formats/families/HttpFamily.h"
#include "formats/families/MySqlFamily.h"
#include "formats/families/ScriptTraceFamily.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

constexpr std::size_t kContinuationTestUnits = 4096;
constexpr std::size_t kMaxKeptLineRanges = 4096;
constexpr std::size_t kCachedPatterns = 4;
constexpr std::size_t kCriFlagOffset = 8;  // after the first blank: "stdout " and the flag

bool startsWithAny(std::u16string_view line, std::initializer_list<std::u16string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](std::u16string_view p) { return line.starts_with(p); });
}

// A "# User@Host:" line belongs to the record only directly after a "# Time:" line; without one it
// starts a record itself. The prefixes in the last test start records too, and any other line
// continues.
bool continuesMySqlSlow(std::u16string_view line, std::u16string_view previous) {
  if (line.starts_with(u"# Time:")) return false;
  if (line.starts_with(u"# User@Host:")) return previous.starts_with(u"# Time:");
  return !startsWithAny(line, {u"/usr/", u"Tcp port:", u"Time "});
}

bool isPartialCriLine(std::u16string_view line) {
  if (!looksLikeCriLine(line)) return false;
  std::size_t blank = line.find(u' ');
  // The check above must come first, since neither the blank nor the index is tested here. With
  // the first blank at 30, the stream name fills 31 to 36, a blank follows at 37 and the flag is
  // at 38.
  return line[blank + kCriFlagOffset] == u'P';
}

// Per-thread settings for the few patterns a thread matches with, so that a line costs no allocation.
Result<bool> searchPattern(const std::shared_ptr<const RegexCode>& pattern, std::u16string_view subject) {
  struct Entry {
    std::weak_ptr<const RegexCode> code;
    std::unique_ptr<RegexMatchSettings> settings;
  };
  thread_local std::vector<Entry> cache;
  // The cache holds weak pointers, so it does not keep a discarded pattern alive. The pattern
  // passed in must not be null: an expired entry locks to null and would compare equal to it.
  auto found = std::find_if(cache.begin(), cache.end(), [&](Entry& e) { return e.code.lock() == pattern; });
  if (found == cache.end()) {
    auto settings = RegexMatchSettings::create(*pattern);
    if (!settings) return settings.error();
    // The entry added first goes, however recently it was used. Entries of discarded patterns also
    // stay until their turn comes.
    if (cache.size() >= kCachedPatterns) cache.erase(cache.begin());
    cache.push_back({pattern, std::make_unique<RegexMatchSettings>(std::move(*settings))});
    // The insertion may have moved the entries, so the iterator is taken anew.
    found = cache.end() - 1;
  }
  return found->settings->match(subject, 0);
}

bool patternMatches(const PatternCompilation& compiled, std::u16string_view subject) {
  auto matched = searchPattern(compiled.pattern, subject);
  return matched && *matched;  // a pattern that hits the engine's limits counts as no match
}

// All callers on a thread share this one vector, so a result is good only until the next call on
// that thread. Clearing keeps the capacity for the next record, but a capacity above
// kMaxKeptLineRanges is released so that one huge record does not hold its memory for the thread's
// lifetime.
std::vector<TextSpan>& threadLineRanges() {
  thread_local std::vector<TextSpan> ranges;
  if (ranges.capacity() > kMaxKeptLineRanges) std::vector<TextSpan>().swap(ranges);
  ranges.clear();
  return ranges;
}

// The first line feed from `pos`, or the text's length, sixteen units at a time: most records are one
// long line.
std::size_t lineFeedFrom(std::u16string_view text, std::size_t pos) {
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi16(u'\n');
  for (; pos + 16 <= text.size(); pos += 16) {
    // Sixteen units' answers packed to one byte each.
    const __m128i low =
        _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos)), feed);
    const __m128i high =
        _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos + 8)), feed);
    // Packing turns a matching unit (all ones) into the byte FF and any other into 0, so the mask
    // has one bit per unit and the lowest set bit is the unit's index.
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    if (found != 0) return pos + static_cast<std::size_t>(__builtin_ctz(found));
  }
  for (; pos + 8 <= text.size(); pos += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, feed)));
    // Without packing each unit yields two mask bits, hence the halving: a line feed in unit 3
    // sets bits 6 and 7, and 6 / 2 = 3.
    if (found != 0) return pos + static_cast<std::size_t>(__builtin_ctz(found)) / 2;
  }
#endif
  while (pos < text.size() && text[pos] != u'\n') ++pos;
  return pos;
}

void splitRecordLines(std::u16string_view text, std::vector<TextSpan>& lines) {
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = lineFeedFrom(text, pos);
    // A carriage return is cut only where a line feed follows; at the very end of the text it
    // stays part of the line. The test end > pos keeps an empty line from looking at the unit
    // before it.
    std::size_t contentEnd = end > pos && text[end - 1] == u'\r' && end < text.size() ? end - 1 : end;
    lines.push_back({static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(contentEnd)});
    // A text that ends in a line feed still gets a last, empty line: "a\r\nb\n" gives the spans
    // 0-1, 3-4 and 5-5.
    if (end == text.size()) break;
    pos = end + 1;
  }
}

}  // namespace

FramingLimits recordFramingLimits(const FormatContext& context) {
  FramingLimits limits;
  if (context.kind != kFormatCustom) {
    limits.multiLine = builtinFormatInfo(context.kind).has(FormatCapability::Multiline);
    if (limits.multiLine) {
      // Mode 2 makes RecordFramer copy each line for the next decision. These two kinds decide by
      // the line alone and are spared the copy.
      limits.mode = context.kind == kFormatAppLog || context.kind == kFormatQlikScriptTrace ? 1 : 2;
    }
    return limits;
  }
  if (!context.customFormat || context.customFormat->definition.framing.kind != FramingKind::Multiline)
    return limits;
  const Framing& framing = context.customFormat->definition.framing;
  limits.multiLine = true;
  // A profile with a continuation pattern is framed by the line and the one before it.
  limits.mode = framing.continuation.empty() ? 1 : 2;
  // Both limits are at least 1, so a profile with 0 gets records of a single line, and neither can
  // exceed the built-in maximum.
  limits.maxLines = std::clamp<std::uint64_t>(framing.maxLines, 1, kMaxRecordLines);
  limits.maxBytes = std::min<std::uint64_t>(kMaxRecordBytes, std::max<std::uint64_t>(framing.maxBytes, 1));
  return limits;
}

// Says whether line belongs to the same record as previous, the line directly before it. Only the
// application log is given head; the other kinds leave it untouched.
bool FormatContext::continuesRecord(std::u16string_view line, std::u16string_view previous,
                                    LineHead* head) const {
  switch (kind) {
    case kFormatCri:
      return isPartialCriLine(previous);
    case kFormatAppLog:
      return appLogLineContinues(*this, line, head);
    case kFormatMySqlSlow:
      return continuesMySqlSlow(line, previous);
    case kFormatHttp:
      return !startsWithAny(
          line, {u"GET ", u"POST ", u"PUT ", u"DELETE ", u"PATCH ", u"HEAD ", u"OPTIONS ", u"HTTP/"});
    case kFormatQlikScriptTrace:
      return !isTimeOfDay(line);
    case kFormatHl7:
      return !startsWithAny(line, {u"MSH", u"FHS", u"BHS"});
    case kFormatCustom:
      return customFormat && customFormat->isContinuationLine(line);
    default:
      return false;
  }
}

bool CompiledFormat::isContinuationLine(std::u16string_view line) const {
  const Framing& framing = definition.framing;
  if (framing.kind != FramingKind::Multiline) return false;
  bool hasStart = !framing.recordStart.empty();
  bool hasContinuation = !framing.continuation.empty();
  // A pattern that is given but has not compiled makes each line a record of its own.
  if ((hasStart && !recordStart.pattern) || (hasContinuation && !continuation.pattern)) return false;
  line = cutToLength(line, kContinuationTestUnits);
  // The start pattern wins, so a line that matches both patterns begins a record. If only a start
  // is given, all other lines continue; if a continuation is given, a line has to match it to
  // continue.
  if (hasStart && patternMatches(recordStart, line)) return false;
  if (hasContinuation) return patternMatches(continuation, line);
  return hasStart;
}

// Returns false with record.parsed cleared for an empty text and for kinds without a case below.
// firstHead is used for the application log alone.
bool parseMultilineRecord(const FormatContext& context, std::u16string_view text, ParsedRecord& record,
                          const LineHead* firstHead) {
  record.kind = context.kind;
  record.parsed = false;
  if (text.empty()) return false;
  std::vector<TextSpan>& lines = threadLineRanges();
  splitRecordLines(text, lines);
  switch (context.kind) {
    case kFormatCri:
      record.parsed = parseCriRecord(text, lines, record);
      break;
    case kFormatAppLog:
      record.parsed = parseAppLogRecord(context, text, lines, record, firstHead);
      break;
    case kFormatMySqlSlow:
      record.parsed = parseMySqlSlowRecord(text, lines, record);
      break;
    case kFormatHttp:
      record.parsed = parseHttpRecord(text, lines, record);
      break;
    case kFormatQlikScriptTrace:
      record.parsed = parseScriptTraceRecord(text, lines, record);
      break;
    default:
      break;
  }
  return record.parsed;
}

RecordFramer::RecordFramer(const FormatContext& context)
    : context_(context), limits_(recordFramingLimits(context)) {}

RecordFramer::Step RecordFramer::add(std::u16string_view line, std::uint64_t lineBytes) {
  Step step;
  bool continues = started_ && limits_.multiLine && context_.continuesRecord(line, previous_);
  // The limits apply to continuing lines only, so a first line larger than maxBytes is still taken
  // whole. With maxLines 3, a fourth continuing line finds 3 + 1 > 3 and opens a new record,
  // marked splitByLimit; further continuing lines then join that one.
  if (continues && (lines_ + 1 > limits_.maxLines || bytes_ + lineBytes > limits_.maxBytes)) {
    continues = false;
    step.splitByLimit = true;
  }
  step.startsRecord = !continues;
  if (step.startsRecord) {
    lines_ = 0;
    bytes_ = 0;
  }
  started_ = true;
  ++lines_;
  bytes_ += lineBytes;
  // This comes after continuesRecord, which needs the earlier line, and it copies because line is
  // only a view of the caller's text.
  if (limits_.mode == 2) previous_.assign(line);
  return step;
}

}  // namespace qv
