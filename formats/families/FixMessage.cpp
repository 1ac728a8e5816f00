/*
 * Reads tag=value items into fields, naming known tags and annotating known values from two
 * constant tables. Each field keeps its tag digits as alias, and the later lookups for message
 * type, body length and checksum depend on that. The trailer check works from the key and value
 * offsets stored in the fields, so it must get the same line that was parsed. Its findings go into
 * the record's message and leave the parsed flag alone.
 */
#include "formats/families/FixMessage.h"

#include <algorithm>
#include <cstdint>

#include "core/base/Format.h"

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

// Must stay in ascending order of number, since findTag searches it by halving; a row out of place
// could make lookups miss.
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

// Searched from the top, so the order is free. The tag is part of the key because values repeat:
// "8" is ExecutionReport under 35 but Rejected under 39. Letter case counts.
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
    // The cap is applied at each digit, so the product never passes 10,000,009 and cannot overflow
    // 32 bits. The capped number is in no table, so such a tag keeps its digits as its name.
    number = std::min<std::uint32_t>(number * 10 + (c - u'0'), 1'000'000);
  }
  return number;
}

const FixTag* findTag(std::uint32_t number) {
  auto it = std::lower_bound(std::begin(kTags), std::end(kTags), number,
                             [](const FixTag& tag, std::uint32_t n) { return tag.number < n; });
  // The search gives the first entry not below the number: 12 lands on 14, and the equality test
  // turns that into no match.
  return it != std::end(kTags) && it->number == number ? &*it : nullptr;
}

std::u16string_view meaningOf(std::uint32_t tag, std::u16string_view value) {
  for (const auto& row : kMeanings) {
    if (row.tag == tag && row.value == value) return row.meaning;
  }
  return {};
}

// The first match wins when a tag repeats. The pointer goes into the record's fields and holds
// only until they change.
const RecordField* fieldWithTag(const ParsedRecord& record, std::u16string_view tag) {
  for (const auto& field : record.fields) {
    if (field.alias == tag || field.name == tag) return &field;
  }
  return nullptr;
}

// Adds the low byte of each unit, modulo 256; "8=" gives 56 + 61 = 117. Wrapping of the unsigned
// sum does no harm, because 256 divides its range.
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

}  // namespace

bool parseFixMessage(std::u16string_view line, char16_t delimiter, ParsedRecord& record) {
  // The record may already hold fields, so success is measured against this count.
  const std::size_t firstField = record.fields.size();
  std::size_t pos = std::min(line.find(kMessageStart), line.size());
  // Without the start mark the whole line is read from its beginning; with it, any text before the
  // mark is skipped.
  if (pos == line.size()) pos = 0;
  while (pos < line.size()) {
    const std::size_t itemEnd = std::min(line.find(delimiter, pos), line.size());
    std::u16string_view item = line.substr(pos, itemEnd - pos);
    std::size_t equals = item.find(u'=');
    // The first "=" divides the item, so a value may hold more of them. Items with no "=" or with
    // a tag that is not a number are passed over without failing the message.
    if (equals != std::u16string_view::npos) {
      std::u16string_view tag = item.substr(0, equals);
      if (auto number = tagNumber(tag)) {
        const FixTag* known = findTag(*number);
        auto nameBegin = static_cast<std::uint32_t>(pos);
        auto nameEnd = static_cast<std::uint32_t>(pos + equals);
        // In 8=FIX.4.4|35=0| the second item starts at 10, so its key is 10 to 12 and its value 13
        // to 14. It is named MsgType, with alias 35 and the note Heartbeat.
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
  // A line can add fields and still not count as parsed, which is why the result and the flag are
  // separate.
  if (!fieldWithTag(record, u"35")) {
    record.parsed = false;
    record.message = u"No MsgType (35) field";
    return added;
  }
  record.parsed = true;
  // Checked for SOH only: the checksum covers the delimiters too, so a line written with "|" (124)
  // in place of SOH (1) would give another sum.
  if (delimiter == kSoh) record.message = checkFixTrailer(line, record);
  return added;
}

std::u16string checkFixTrailer(std::u16string_view line, const ParsedRecord& record) {
  const RecordField* checkSum = fieldWithTag(record, u"10");
  if (!checkSum) return {};
  std::u16string problem;
  const RecordField* bodyLength = fieldWithTag(record, u"9");
  if (bodyLength && bodyLength->valueEnd < checkSum->keyBegin) {
    // The body runs from after the delimiter that ends BodyLength up to the checksum's tag. With
    // that value ending at 13, "35=0" and its delimiter at 14 to 19, and tag 10 at 19, this gives
    // 19 - 13 - 1 = 5.
    const std::int64_t counted = std::int64_t{checkSum->keyBegin} - bodyLength->valueEnd - 1;
    // A length that is not a number becomes -1, which never equals the count, as that is at least
    // 0 here.
    const std::int64_t declared = bodyLength->hasNumber ? static_cast<std::int64_t>(bodyLength->number) : -1;
    if (declared != counted)
      problem = format(u"BodyLength {} declared, {} counted", bodyLength->value, counted);
  }
  if (checkSum->keyBegin != 0) {
    // The sum starts at the record's first field, so a prefix skipped by the parser does not
    // count, and it includes the delimiter just before tag 10.
    const std::size_t first = record.fields.front().keyBegin;
    const std::size_t end = std::min<std::size_t>(checkSum->keyBegin, line.size());
    const unsigned sum = first < end ? checksumOf(line.substr(first, end - first)) : 0;
    if (!(checkSum->hasNumber && checkSum->number == sum)) {
      if (!problem.empty()) problem += u"; ";
      // The computed sum is padded to three digits, so 7 is shown as 007. A body length problem
      // found before it is kept in front, parted by "; ".
      problem += format(u"CheckSum {} declared, {:03} computed", checkSum->value, sum);
    }
  }
  return problem;
}

double fixLineShare(const std::vector<std::u16string_view>& lines) {
  // Guards the division below, which would be 0 / 0 for no lines. The mark counts anywhere in a
  // line, so prefixed messages are included; 3 lines out of 4 give 0.75.
  if (lines.empty()) return 0;
  auto withFix = std::count_if(lines.begin(), lines.end(), [](std::u16string_view line) {
    return line.find(kMessageStart) != line.npos;
  });
  return static_cast<double>(withFix) / static_cast<double>(lines.size());
}

}  // namespace qv
