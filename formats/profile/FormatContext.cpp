/*
 * Builds the context that parse calls read, learning from a file's opening text what its format
 * leaves open, such as column names, separators and bracketed fields. The factory first copies the
 * built-in separators of the kind, then runs the preparation chosen by the kind. The W3C and
 * interchange steps go through the context's own header reader, so header lines met later can
 * update it in the same way. Column roles run parallel to column names, so the roles are rebuilt
 * whenever the names change.
 */
#include "formats/profile/FormatContext.h"

#include <algorithm>

#include "core/time/LocalTime.h"
#include "core/time/TimestampParse.h"
#include "formats/catalogue/FormatReference.h"
#include "formats/extraction/ExtractionStep.h"
#include "formats/families/DelimitedSplitter.h"
#include "formats/families/LayoutLearning.h"
#include "formats/families/LineRecognisers.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

namespace {

constexpr std::size_t kW3cSampleLines = 100;
constexpr std::size_t kAppLogSampleLines = 200;
constexpr std::size_t kInterchangeHeadUnits = 256;
constexpr std::size_t kMaxBracketFields = 3;
// Counted in element separators from the one right after "ISA": the 11th stands before the
// repetition separator and the 16th before the component separator, which the segment terminator
// follows.
constexpr std::size_t kIsaRepetitionSeparatorIndex = 11;
constexpr std::size_t kIsaComponentSeparatorIndex = 16;

constexpr std::u16string_view kW3cDefaultFields[] = {u"date",         u"time",
                                                     u"s-ip",         u"cs-method",
                                                     u"cs-uri-stem",  u"cs-uri-query",
                                                     u"s-port",       u"cs-username",
                                                     u"c-ip",         u"cs(User-Agent)",
                                                     u"cs(Referer)",  u"sc-status",
                                                     u"sc-substatus", u"sc-win32-status",
                                                     u"time-taken"};
constexpr std::u16string_view kW3cReferer = u"cs(Referer)";

constexpr std::u16string_view kPgCsvColumns[] = {u"log_time",
                                                 u"user_name",
                                                 u"database_name",
                                                 u"process_id",
                                                 u"connection_from",
                                                 u"session_id",
                                                 u"session_line_num",
                                                 u"command_tag",
                                                 u"session_start_time",
                                                 u"virtual_transaction_id",
                                                 u"transaction_id",
                                                 u"error_severity",
                                                 u"sql_state_code",
                                                 u"message",
                                                 u"detail",
                                                 u"hint",
                                                 u"internal_query",
                                                 u"internal_query_pos",
                                                 u"context",
                                                 u"query",
                                                 u"query_pos",
                                                 u"location",
                                                 u"application_name",
                                                 u"backend_type",
                                                 u"leader_pid",
                                                 u"query_id"};
static_assert(std::size(kPgCsvColumns) == 26);

std::u16string_view firstLineOf(std::u16string_view text) {
  return text.substr(0, std::min(text.find_first_of(u"\r\n"), text.size()));
}

std::vector<std::u16string_view> blankSeparatedWords(std::u16string_view text) {
  std::vector<std::u16string_view> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && isSpaceOrTab(text[pos])) ++pos;
    std::size_t end = pos;
    while (end < text.size() && !isSpaceOrTab(text[end])) ++end;
    if (end > pos) words.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

void useW3cDefaultFields(FormatContext& context, bool withReferer) {
  context.columnNames.clear();
  for (std::u16string_view name : kW3cDefaultFields) {
    if (name == kW3cReferer && !withReferer) continue;
    context.columnNames.emplace_back(name);
  }
  context.assignColumnRoles();
  // A later "#Fields:" line clears this mark when it replaces the assumed names.
  context.namesAssumed = true;
}

void prepareW3c(FormatContext& context, std::u16string_view sample) {
  auto lines = splitSampleLines(sample, kW3cSampleLines);
  // Each "#Fields:" line replaces the names of the one before, so the last within the 100 lines
  // wins; names found here make the guess below unnecessary.
  for (std::u16string_view line : lines) context.readHeaderLine(line);
  if (!context.columnNames.empty()) return;
  std::size_t plain = 0;
  std::size_t with14 = 0;
  std::size_t with15 = 0;
  for (std::u16string_view line : lines) {
    if (line.starts_with(u'#')) continue;
    ++plain;
    int values = classifyW3cLine(line);
    with14 += values == 14;
    with15 += values == 15;
  }
  // One layout alone must fill at least 80% of the lines that are not directives: 8 of 10 passes,
  // while 5 with 14 values and 5 with 15 do not.
  if (plain > 0 && std::max(with14, with15) * 10 >= plain * 8) useW3cDefaultFields(context, with14 <= with15);
}

void prepareAppLog(FormatContext& context, std::u16string_view sample, const HeadLayoutLines* known) {
  auto lines = splitSampleLines(sample, kAppLogSampleLines);
  std::size_t counted = 0;
  std::size_t histogram[kMaxBracketFields] = {};
  std::size_t headerLike = 0;
  std::size_t complete = 0;
  for (std::u16string_view line : lines) {
    BracketedPrefix prefix = parseBracketedPrefix(line, 0);
    if (prefix.matched && prefix.hasLogger) {
      ++counted;
      // A line with two bracketed fields raises the first two counters, so histogram[k] counts the
      // lines with more than k of them.
      for (std::size_t k = 0; k < std::min<std::size_t>(prefix.extraCount, kMaxBracketFields); ++k)
        ++histogram[k];
    }
    if (!isSpaceOrTab(line[0]) && startsWithTimestamp(line)) {
      ++headerLike;
      complete += lineHeaderComplete(line);  // the whole header is not needed, only whether it is there
    }
  }
  // A tenth of the counted lines, rounded up and at least 2: 45 lines need 5. The loop tests the
  // index bound first, which keeps it inside the array.
  std::size_t threshold = std::max<std::size_t>(2, (counted + 9) / 10);
  while (context.appLogBracketFields < kMaxBracketFields &&
         histogram[context.appLogBracketFields] >= threshold) {
    ++context.appLogBracketFields;
  }
  // With 5 header-like lines, 2 complete ones make the header loose (4 < 5) and 3 do not (6 is not
  // below 5); a single line decides nothing.
  context.appLogLooseHeader = headerLike >= 2 && complete * 2 < headerLike;
  AppLogLayoutTally tally;
  std::size_t from = 0;
  // The tally from detection is reused only if it was read from this sample and covers no more
  // lines than were split here, since subspan needs a start inside the list. Counting goes on
  // after those lines, so none is counted twice.
  if (known && known->readFrom(sample) && known->lines <= lines.size()) {
    tally = known->tally;
    from = known->lines;
  }
  tally.addLines(std::span<const std::u16string_view>(lines).subspan(from));
  context.appLogLayout = tally.layout();
}

void prepareFix(FormatContext& context, std::u16string_view sample) {
  // The control character decides wherever it occurs in the sample. A '|' counts only in front of
  // the body length tag "9=", since a bare one may be part of a value; '^' is what remains, also
  // for an empty sample.
  if (sample.find(char16_t{1}) != std::u16string_view::npos) {
    context.fixSeparator = 1;
  } else if (sample.find(u"|9=") != std::u16string_view::npos) {
    context.fixSeparator = u'|';
  } else {
    context.fixSeparator = u'^';
  }
}

void prepareSegments(FormatContext& context, std::u16string_view sample) {
  // The usual separators go in before the header is read, so they stay in force when it is missing
  // or too short. X12 gets none here and starts from the defaults of its syntax type.
  if (context.kind == kFormatHl7) {
    context.syntax = {u'|', u'^', u'~', u'\\', u'\r'};
  } else if (context.kind == kFormatEdifact) {
    context.syntax = {u'+', u':', u'^', u'?', u'\''};
  }
  // The header tests look at the very first characters, so leading blanks and line breaks would
  // hide the header.
  std::size_t start = 0;
  while (start < sample.size() &&
         (isSpaceOrTab(sample[start]) || sample[start] == u'\r' || sample[start] == u'\n')) {
    ++start;
  }
  context.readHeaderLine(sample.substr(start, kInterchangeHeadUnits));
}

// Needs at least four characters, which the caller checks. The character after "ISA" is the
// element separator, and the other separators are found by counting it. A short header still gives
// true, with just the separators reached so far set.
bool readX12Header(FormatContext& context, std::u16string_view line) {
  char16_t element = line[3];
  context.syntax.fieldSeparator = element;
  std::size_t seen = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != element) continue;
    ++seen;
    if (seen == kIsaRepetitionSeparatorIndex && i + 1 < line.size()) {
      context.syntax.repetitionSeparator = line[i + 1];
    }
    if (seen == kIsaComponentSeparatorIndex) {
      if (i + 2 < line.size()) {
        context.syntax.componentSeparator = line[i + 1];
        context.syntax.segmentTerminator = line[i + 2];
      }
      break;
    }
  }
  return true;
}

}  // namespace

int classifyW3cLine(std::u16string_view line) {
  return iisDefaultLayoutColumns(line);
}

// Rebuilds the whole list so that columnRoles[i] belongs to columnNames[i]; it must run after
// every change of the names.
void FormatContext::assignColumnRoles() {
  columnRoles.clear();
  columnRoles.reserve(columnNames.size());
  for (const auto& name : columnNames) columnRoles.push_back(roleFromFieldName(name));
}

bool FormatContext::takeHeaderNames(std::u16string_view line) {
  // The qualified name picks the free function, which this member would otherwise hide. On refusal
  // the roles and the assumed mark stay as they were.
  if (!qv::takeHeaderNames(line, delimiterSettings(), columnNames)) return false;
  namesAssumed = false;
  assignColumnRoles();
  return true;
}

bool FormatContext::readHeaderLine(std::u16string_view line) {
  switch (kind) {
    case kFormatIis: {
      constexpr std::u16string_view kFields = u"#Fields:";
      if (line.starts_with(kFields)) {
        columnNames.clear();
        for (std::u16string_view word : blankSeparatedWords(line.substr(kFields.size()))) {
          columnNames.emplace_back(word);
        }
        namesAssumed = false;
        assignColumnRoles();
        return true;
      }
      // Other directives change nothing but still count as directives, not records.
      return line.starts_with(u'#');
    }
    case kFormatX12:
      return line.size() > 3 && line.starts_with(u"ISA") && readX12Header(*this, line);
    case kFormatEdifact:
      // Index 8 is read, so nine characters are needed. In "UNA:+.? '" the component separator is
      // ':', the field separator '+', the release character '?' and the terminator the final
      // quote; the characters at 5 and 7 are passed over.
      if (line.size() <= 8 || !line.starts_with(u"UNA")) return false;
      syntax.componentSeparator = line[3];
      syntax.fieldSeparator = line[4];
      syntax.releaseCharacter = line[6];
      syntax.segmentTerminator = line[8];
      return true;
    case kFormatHl7:
      if (line.size() > 7 && line.starts_with(u"MSH")) {
        syntax.fieldSeparator = line[3];
        syntax.componentSeparator = line[4];
        syntax.repetitionSeparator = line[5];
        syntax.releaseCharacter = line[6];
      }
      return false;  // the header segment is a record too
    default:
      return false;
  }
}

RecordTime FormatContext::readTime(std::u16string_view text) const {
  RecordTime time = parseTimestamp(text);
  // A full timestamp is preferred, because the yearless reading has to work out its year from the
  // reference date.
  if (time.kind != TimeKind::none) return time;
  return parseYearlessTimestamp(text, referenceLocalTicks);
}

void FormatContext::attachCustomFormat(std::shared_ptr<const CompiledFormat> format,
                                       std::u16string_view sample) {
  customFormat = std::move(format);
  // A null or non-delimited format is still stored, but the separators and names stay as they
  // were. The kind is left to the caller in either case.
  if (!customFormat || customFormat->definition.framing.kind != FramingKind::Delimited) return;
  const Framing& framing = customFormat->definition.framing;
  delimiter = framing.delimiter;
  quote = framing.quote;
  escape = framing.escape;
  header = framing.header;
  // Must come after the four assignments above, because the line is split with the separators just
  // set.
  takeHeaderNames(firstLineOf(sample));
}

FormatContext makeFormatContext(FormatKind kind, std::u16string_view sample,
                                const FormatContextOptions& options, const HeadLayoutLines* headLayout) {
  FormatContext context;
  context.kind = kind;
  const std::int64_t reference = options.referenceTime > 0 ? options.referenceTime : preciseNow();
  // If the conversion to local time gives nothing, the unconverted value serves as the reference.
  context.referenceLocalTicks = fileTimeToLocal(reference).value_or(reference);
  if (const DelimiterSpec* delimiters = builtinFormatInfo(kind).delimiter) {
    context.delimiter = delimiters->delimiter;
    context.quote = delimiters->quote;
    context.escape = delimiters->escape;
    context.header = delimiters->header;
  }
  switch (kind) {
    case kFormatDelimited:
      context.delimiter = options.delimiter;
      context.quote = u'"';
      context.escape = EscapeMode::Doubled;
      context.header = options.header ? HeaderMode::FirstLine : HeaderMode::None;
      [[fallthrough]];
    case kFormatCsv:
    case kFormatCsvSemicolon:
    case kFormatTsv:
    case kFormatDelimitedPipe:
      context.takeHeaderNames(firstLineOf(sample));
      break;
    case kFormatIis:
      prepareW3c(context, sample);
      break;
    case kFormatPgCsv:
      context.columnNames.assign(std::begin(kPgCsvColumns), std::end(kPgCsvColumns));
      context.assignColumnRoles();
      break;
    case kFormatPattern:
      // A pattern that does not compile leaves the pattern unset and its problem in
      // patternMessage; the context is returned either way.
      if (auto compiled = compileCustomPattern(options.pattern))
        context.pattern = std::move(*compiled);
      else
        context.patternMessage = compiled.problem();
      break;
    case kFormatAppLog:
      prepareAppLog(context, sample, headLayout);
      break;
    case kFormatFix:
      prepareFix(context, sample);
      break;
    case kFormatHl7:
    case kFormatX12:
    case kFormatEdifact:
      prepareSegments(context, sample);
      break;
    default:
      break;
  }
  return context;
}

std::shared_ptr<FormatContext> makeSharedFormatContext(FormatContext&& context) {
  return std::make_shared<FormatContext>(std::move(context));
}

std::u16string formatIdTextOf(const FormatContext& context) {
  if (context.kind != kFormatCustom) return formatIdText(context.kind, {});
  return formatIdText(kFormatCustom,
                      context.customFormat ? context.customFormat->definition.id : std::u16string());
}

}  // namespace qv
