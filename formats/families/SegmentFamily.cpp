/*
 * Parses messages built from separated items: FIX tag=value lines, and HL7, EDIFACT and similar
 * segment formats. parseSegmentMessage picks the path from context.kind: FIX goes to
 * parseFixMessage, which names its fields through two constant tables and then checks the trailer;
 * the rest is cut into segments, which parseSegment cuts into fields at depth 1 and components at
 * depth 2. Cuts are offsets into the whole line, so helpers get the line with a begin and an end
 * instead of a substring. The separators come from the context and must be settled before a line
 * is parsed.
 */
#include "formats/families/SegmentFamily.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "formats/extraction/FieldBuilding.h"

namespace qv {

namespace {

constexpr char16_t kSoh = 1;
constexpr std::u16string_view kMessageStart = u"8=FIX";
constexpr std::size_t kSumGroup = 8;

struct FixTag {
  std::uint32_t number;
  std::u16string_view name;
  SemanticRole role;
};

// Must stay sorted by ascending number, because findTag does a binary search; an entry out of
// order could make itself or others impossible to find.
constexpr FixTag kTags[] = {
    {1, u"Account", SemanticRole::None},
    {6, u"AvgPx", SemanticRole::None},
    {7, u"BeginSeqNo", SemanticRole::None},
    {8, u"BeginString", SemanticRole::None},
    {9, u"BodyLength", SemanticRole::None},
    {10, u"CheckSum", SemanticRole::None},
    {11, u"ClOrdID", SemanticRole::Correlation},
    {14, u"CumQty", SemanticRole::None},
    {15, u"Currency", SemanticRole::None},
    {16, u"EndSeqNo", SemanticRole::None},
    {17, u"ExecID", SemanticRole::None},
    {21, u"HandlInst", SemanticRole::None},
    {31, u"LastPx", SemanticRole::None},
    {32, u"LastQty", SemanticRole::None},
    {34, u"MsgSeqNum", SemanticRole::None},
    {35, u"MsgType", SemanticRole::None},
    {36, u"NewSeqNo", SemanticRole::None},
    {37, u"OrderID", SemanticRole::None},
    {38, u"OrderQty", SemanticRole::None},
    {39, u"OrdStatus", SemanticRole::None},
    {40, u"OrdType", SemanticRole::None},
    {41, u"OrigClOrdID", SemanticRole::None},
    {44, u"Price", SemanticRole::None},
    {45, u"RefSeqNum", SemanticRole::None},
    {49, u"SenderCompID", SemanticRole::Host},
    {52, u"SendingTime", SemanticRole::Timestamp},
    {54, u"Side", SemanticRole::None},
    {55, u"Symbol", SemanticRole::None},
    {56, u"TargetCompID", SemanticRole::None},
    {58, u"Text", SemanticRole::Message},
    {59, u"TimeInForce", SemanticRole::None},
    {60, u"TransactTime", SemanticRole::None},
    {98, u"EncryptMethod", SemanticRole::None},
    {100, u"ExDestination", SemanticRole::None},
    {108, u"HeartBtInt", SemanticRole::None},
    {112, u"TestReqID", SemanticRole::None},
    {150, u"ExecType", SemanticRole::None},
    {151, u"LeavesQty", SemanticRole::None},
    {207, u"SecurityExchange", SemanticRole::None},
    {371, u"RefTagID", SemanticRole::None},
    {372, u"RefMsgType", SemanticRole::None},
    {373, u"SessionRejectReason", SemanticRole::None},
};
static_assert(std::size(kTags) == 42);

struct FixValueMeaning {
  std::uint32_t tag;
  std::u16string_view value;
  std::u16string_view meaning;
};

constexpr FixValueMeaning kMeanings[] = {
    {35, u"0", u"Heartbeat"},
    {35, u"1", u"TestRequest"},
    {35, u"2", u"ResendRequest"},
    {35, u"3", u"Reject"},
    {35, u"4", u"SequenceReset"},
    {35, u"5", u"Logout"},
    {35, u"8", u"ExecutionReport"},
    {35, u"9", u"OrderCancelReject"},
    {35, u"A", u"Logon"},
    {35, u"D", u"NewOrderSingle"},
    {35, u"F", u"OrderCancelRequest"},
    {35, u"G", u"OrderCancelReplaceRequest"},
    {35, u"V", u"MarketDataRequest"},
    {35, u"W", u"MarketDataSnapshot"},
    {35, u"X", u"MarketDataIncrementalRefresh"},
    {35, u"j", u"BusinessMessageReject"},
    {54, u"1", u"Buy"},
    {54, u"2", u"Sell"},
    {54, u"5", u"SellShort"},
    {39, u"0", u"New"},
    {39, u"1", u"PartiallyFilled"},
    {39, u"2", u"Filled"},
    {39, u"4", u"Canceled"},
    {39, u"8", u"Rejected"},
    {150, u"0", u"New"},
    {150, u"4", u"Canceled"},
    {150, u"8", u"Rejected"},
    {150, u"F", u"Trade"},
    {40, u"1", u"Market"},
    {40, u"2", u"Limit"},
    {40, u"3", u"Stop"},
    {59, u"0", u"Day"},
    {59, u"1", u"GTC"},
    {59, u"3", u"IOC"},
    {59, u"4", u"FOK"},
};
static_assert(std::size(kMeanings) == 35);

// The tag's number, or none for a tag that is empty or not all digits. Long tags saturate: no
// dictionary entry has more than three digits.
std::optional<std::uint32_t> tagNumber(std::u16string_view tag) {
  if (tag.empty()) return std::nullopt;
  std::uint32_t number = 0;
  for (char16_t c : tag) {
    if (c < u'0' || c > u'9') return std::nullopt;
    // The cap also prevents overflow: from 1,000,000 the next step gives at most 10,000,009, well
    // within 32 bits, before it is cut back.
    number = std::min<std::uint32_t>(number * 10 + (c - u'0'), 1'000'000);
  }
  return number;
}

const FixTag* findTag(std::uint32_t number) {
  auto it = std::lower_bound(std::begin(kTags), std::end(kTags), number,
                             [](const FixTag& tag, std::uint32_t n) { return tag.number < n; });
  // lower_bound yields the first entry not below the number, so equality must still be tested: 12
  // lands on 14 and gives null, and a number above 373 lands on the end.
  return it != std::end(kTags) && it->number == number ? &*it : nullptr;
}

std::u16string_view meaningOf(std::uint32_t tag, std::u16string_view value) {
  for (const auto& row : kMeanings) {
    if (row.tag == tag && row.value == value) return row.meaning;
  }
  return {};
}

// The alias holds the tag's digits even when the field has a dictionary name. If a tag repeats,
// the first field wins. The pointer leads into record.fields, so use it before more fields are
// added.
const RecordField* fieldWithTag(const ParsedRecord& record, std::u16string_view tag) {
  for (const auto& field : record.fields) {
    if (field.alias == tag || field.name == tag) return &field;
  }
  return nullptr;
}

// Adds the low byte of each unit and takes the sum modulo 256; for "8=" that is 56 + 61 = 117.
// Adding in groups gives the same sum as one by one, and wrapping of `unsigned` does no harm
// because its range is a multiple of 256.
unsigned checksumOf(std::u16string_view text) {
  unsigned sum = 0;
  std::size_t i = 0;
  for (; i + kSumGroup <= text.size(); i += kSumGroup) {
    unsigned group = 0;
    for (std::size_t k = 0; k < kSumGroup; ++k) group += text[i + k] & 0xFFu;
    sum += group;
  }
  for (; i < text.size(); ++i) sum += text[i] & 0xFFu;
  return sum % 256;
}

constexpr std::u16string_view kServiceStringAdvice = u"UNA";
constexpr std::size_t kServiceStringLength = 8;   // "UNA" and five service characters...
constexpr std::size_t kServiceSegmentLength = 9;  // ...and the terminator they declare
constexpr std::u16string_view kServiceCharactersName = u"UNA01";

// A name built for a field the record copies; the scratch text keeps its capacity from line to line.
std::u16string& nameScratch() {
  thread_local std::u16string scratch;
  scratch.clear();
  return scratch;
}

// In HL7 a hyphen joins id and number, as in PID-3; elsewhere the number follows the id directly.
std::u16string_view fieldName(ParsedRecord& record, std::u16string_view id, std::size_t number, bool isHl7) {
  std::u16string& name = record.scratchText();
  name.assign(id);
  if (isHl7) name.push_back(u'-');
  appendDecimal(name, number, isHl7 ? 1 : 2);
  return name;
}

std::u16string_view componentName(ParsedRecord& record, std::u16string_view field, std::size_t number,
                                  bool isHl7) {
  std::u16string& name = record.scratchText();
  name.assign(field);
  name.push_back(isHl7 ? u'.' : u'-');
  appendDecimal(name, number, 1);
  return name;
}

bool isHeaderSegment(std::u16string_view id) {
  return id == u"MSH" || id == u"FHS" || id == u"BHS";
}

SemanticRole messageHeaderRole(std::size_t field) {
  switch (field) {
    case 7:
      return SemanticRole::Timestamp;
    case 9:
      return SemanticRole::Message;
    case 10:
      return SemanticRole::Correlation;
    default:
      return SemanticRole::None;
  }
}

// Empty components are counted but get no field, so the numbers keep their positions: "A^^B" gives
// components 1 and 3. A failed search is clamped to `end`, which closes the loop after the last
// component.
void appendComponents(std::u16string_view line, std::size_t begin, std::size_t end, char16_t separator,
                      std::u16string_view fieldName, bool isHl7, ParsedRecord& record) {
  std::size_t number = 1;
  std::size_t pos = begin;
  while (true) {
    std::size_t stop = std::min(line.substr(0, end).find(separator, pos), end);
    if (stop > pos) {
      record.addField(line, componentName(record, fieldName, number, isHl7), 0, 0,
                      static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(stop), SemanticRole::None,
                      2);
    }
    if (stop >= end) break;
    pos = stop + 1;
    ++number;
  }
}

// Segment ids are names like PID or MSG, never the process or the message they would name as field names.
void addSegmentId(std::u16string_view line, std::u16string_view id, std::size_t begin, std::size_t end,
                  ParsedRecord& record) {
  record.addField(line, id, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end),
                  static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end));
  record.fields.back().type = ValueType::Object;
  record.fields.back().role = SemanticRole::None;
}

// The service string advice declares the separators themselves, so they cannot cut it: its id is UNA and its
// service characters one value.
void parseServiceStringAdvice(std::u16string_view line, std::size_t start, std::size_t end,
                              ParsedRecord& record) {
  // For "UNA:+.? '" the range is 0-8: the id is 0-3 and the value 3-8, with the terminator left
  // out.
  const std::size_t idEnd = start + kServiceStringAdvice.size();
  addSegmentId(line, kServiceStringAdvice, start, idEnd, record);
  if (end <= idEnd) return;
  record.addField(line, kServiceCharactersName, 0, 0, static_cast<std::uint32_t>(idEnd),
                  static_cast<std::uint32_t>(end), SemanticRole::None, 1);
}

}  // namespace

bool parseFixMessage(std::u16string_view line, char16_t delimiter, ParsedRecord& record) {
  const std::size_t firstField = record.fields.size();
  std::size_t pos = std::min(line.find(kMessageStart), line.size());
  // `pos` equals the size when "8=FIX" is not found, and reading then starts at 0. When it is
  // found, a log prefix before it is skipped and gives no fields.
  if (pos == line.size()) pos = 0;
  while (pos < line.size()) {
    const std::size_t itemEnd = std::min(line.find(delimiter, pos), line.size());
    std::u16string_view item = line.substr(pos, itemEnd - pos);
    std::size_t equals = item.find(u'=');
    if (equals != std::u16string_view::npos) {
      std::u16string_view tag = item.substr(0, equals);
      if (auto number = tagNumber(tag)) {
        const FixTag* known = findTag(*number);
        auto nameBegin = static_cast<std::uint32_t>(pos);
        auto nameEnd = static_cast<std::uint32_t>(pos + equals);
        // Only the first equals sign splits. For "35=D" at position 10 the key is 10-12, the value
        // 13-14 and the note NewOrderSingle; an unknown tag is named by its own digits.
        record.addField(line, known ? known->name : tag, nameBegin, nameEnd, nameEnd + 1,
                        static_cast<std::uint32_t>(itemEnd));
        RecordField& field = record.fields.back();
        field.alias = tag;
        field.role = known ? known->role : SemanticRole::None;
        field.note = meaningOf(*number, field.value);
      }
    }
    pos = itemEnd + 1;
  }

  const bool added = record.fields.size() > firstField;
  // The result and record.parsed can differ: fields without a MsgType return true here but leave
  // the record unparsed.
  if (!fieldWithTag(record, u"35")) {
    record.parsed = false;
    record.message = u"No MsgType (35) field";
    return added;
  }
  record.parsed = true;
  // The checksum covers the delimiters too, so it can only be checked on a line that still has the
  // SOH character; other delimiters skip the check. A mismatch fills the message but leaves the
  // record parsed.
  if (delimiter == kSoh) {
    const Checked<void> trailer = checkFixTrailer(line, record);
    record.message = trailer ? std::u16string() : trailer.problem();
  }
  return added;
}

// Works on the offsets of fields already read from this same `line`. A message without a CheckSum
// passes, and two mismatches are reported together.
Checked<void> checkFixTrailer(std::u16string_view line, const ParsedRecord& record) {
  const RecordField* checkSum = fieldWithTag(record, u"10");
  if (!checkSum) return {};
  std::u16string problem;
  const RecordField* bodyLength = fieldWithTag(record, u"9");
  if (bodyLength && bodyLength->valueEnd < checkSum->keyBegin) {
    // The body runs from behind the delimiter after BodyLength up to the CheckSum tag. With
    // "8=FIX.4.2", "9=5", "35=0" and "10=", each item but the last followed by one delimiter,
    // valueEnd is 13 and keyBegin 19, so 19 - 13 - 1 = 5.
    const std::int64_t counted = std::int64_t{checkSum->keyBegin} - bodyLength->valueEnd - 1;
    // A value that is no number becomes -1, which cannot match, as the count is at least 0 here.
    const std::int64_t declared = bodyLength->hasNumber ? static_cast<std::int64_t>(bodyLength->number) : -1;
    if (declared != counted)
      problem = format(u"BodyLength {} declared, {} counted", bodyLength->value, counted);
  }
  if (checkSum->keyBegin != 0) {
    // Summing starts at the first field's key, past any log prefix, and stops at the CheckSum tag,
    // so the delimiter before that tag is included.
    const std::size_t first = record.fields.front().keyBegin;
    const std::size_t end = std::min<std::size_t>(checkSum->keyBegin, line.size());
    const unsigned sum = first < end ? checksumOf(line.substr(first, end - first)) : 0;
    if (!(checkSum->hasNumber && checkSum->number == sum)) {
      if (!problem.empty()) problem += u"; ";
      problem += format(u"CheckSum {} declared, {:03} computed", checkSum->value, sum);
    }
  }
  if (problem.empty()) return {};
  return Refusal{std::move(problem)};
}

double fixLineShare(const std::vector<std::u16string_view>& lines) {
  // Avoids a division by zero; otherwise the share lies between 0 and 1, such as 0.75 for three of
  // four lines.
  if (lines.empty()) return 0;
  auto withFix = std::count_if(lines.begin(), lines.end(), [](std::u16string_view line) {
    return line.find(kMessageStart) != line.npos;
  });
  return static_cast<double>(withFix) / static_cast<double>(lines.size());
}

// Adds the segment id, then its fields. For HL7 "PID|1||A^B" the id is 0-3, PID-1 is 4-5, the
// empty second field is counted but not added, and PID-3 is 7-10 with the components A and B.
void parseSegment(std::u16string_view line, std::size_t start, std::size_t end, const FormatContext& context,
                  bool isHl7, ParsedRecord& record) {
  const char16_t fieldSeparator = context.syntax.fieldSeparator;
  const char16_t componentSeparator = context.syntax.componentSeparator;
  const char16_t release = context.syntax.releaseCharacter;
  const bool releases = context.kind == kFormatEdifact;
  // Cut at `end` but still starting at 0, so searches stop with the segment while their results
  // stay offsets into the line.
  std::u16string_view segment = line.substr(0, end);

  const std::size_t idEnd = std::min(segment.find(fieldSeparator, start), end);
  std::u16string_view id = line.substr(start, idEnd - start);
  std::u16string_view idName = record.keep(id);
  addSegmentId(line, idName, start, idEnd, record);
  if (idEnd >= end) return;

  const bool header = isHl7 && isHeaderSegment(id);
  std::size_t number = 1;
  // In HL7 header segments the field separator itself is field 1, so it is added by hand and
  // counting goes on at 2. messageHeaderRole depends on this: starting at 1 would move each role
  // to the wrong field.
  if (header) {
    std::u16string& name = nameScratch();
    name.assign(id);
    name += u"-1";
    record.addOwnedField(name, std::u16string_view(&fieldSeparator, 1), SemanticRole::None, 1);
    record.fields.back().role = SemanticRole::None;
    number = 2;
  }

  std::size_t pos = idEnd + 1;
  while (true) {
    std::size_t stop = pos;
    while (stop < end && segment[stop] != fieldSeparator) {
      // In EDIFACT a release character takes the next unit with it: "A?+B+C" ends its first field
      // at 4, not at 2. As the last unit of the segment it counts as an ordinary one.
      stop += releases && segment[stop] == release && stop + 1 < end ? 2 : 1;
    }
    stop = std::min(stop, end);
    if (stop > pos) {
      // Components ignore release characters: a released separator still splits.
      const bool hasComponents =
          line.substr(pos, stop - pos).find(componentSeparator) != std::u16string_view::npos;
      std::u16string_view name = fieldName(record, idName, number, isHl7);
      SemanticRole role = isHl7 && id == u"MSH" ? messageHeaderRole(number) : SemanticRole::None;
      record.addField(line, name, 0, 0, static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(stop),
                      role, 1);
      // Field 2 of a header lists the separator characters, the component separator among them, so
      // splitting it there would be meaningless.
      if (hasComponents && !(header && number == 2)) {
        appendComponents(line, pos, stop, componentSeparator, name, isHl7, record);
      }
    }
    if (stop >= end) break;
    pos = stop + 1;
    ++number;
  }
}

bool parseSegmentMessage(const FormatContext& context, std::u16string_view line, ParsedRecord& record) {
  line = withoutLineEnds(line);
  if (context.kind == kFormatFix) {
    // A FIX line without a MsgType stays unparsed even when some items gave fields.
    parseFixMessage(line, context.fixSeparator, record);
    return record.parsed;
  }
  const bool isHl7 = context.kind == kFormatHl7;
  const bool isEdifact = context.kind == kFormatEdifact;
  const char16_t terminator = context.syntax.segmentTerminator;
  const char16_t release = context.syntax.releaseCharacter;
  std::size_t segments = 0;
  std::size_t pos = 0;
  // The field limit is tested between segments only, so the last segment is still read whole and
  // may exceed it.
  while (record.fields.size() < kMaxSegmentFields && pos < line.size()) {
    while (pos < line.size() && (line[pos] == u'\n' || line[pos] == u'\r' || line[pos] == u' ')) ++pos;
    if (pos >= line.size()) break;
    const std::size_t start = pos;
    std::size_t end;
    std::size_t next;
    if (isEdifact && line.substr(pos).starts_with(kServiceStringAdvice)) {
      // The length is fixed here, not searched for: eight units go to the segment, and the ninth,
      // the terminator, is stepped over.
      if (line.size() - pos >= kServiceSegmentLength) {
        end = pos + kServiceStringLength;
        next = pos + kServiceSegmentLength;
      } else {
        end = line.size() - 1;
        next = line.size();
      }
    } else {
      std::size_t i = pos;
      while (i < line.size()) {
        char16_t c = line[i];
        // Skips the released unit, so in "A?'B'" the segment ends at the second apostrophe. Line
        // ends also close a segment, as the test below shows.
        if (isEdifact && c == release && i + 1 < line.size()) {
          i += 2;
          continue;
        }
        if (c == terminator || c == u'\r' || c == u'\n') break;
        ++i;
      }
      end = std::min(i, line.size());
      next = end + 1;
    }
    // Two terminators in a row leave an empty stretch, which is neither parsed nor counted as a
    // segment.
    if (end > start) {
      if (isEdifact && line.substr(start).starts_with(kServiceStringAdvice)) {
        parseServiceStringAdvice(line, start, end, record);
      } else {
        parseSegment(line, start, end, context, isHl7, record);
      }
      ++segments;
    }
    pos = next;
  }
  record.parsed = segments > 0;
  return record.parsed;
}

}  // namespace qv
