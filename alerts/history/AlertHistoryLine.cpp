/*
 * Turns alert records, acknowledgements and rotations into single JSON lines and turns such lines
 * back into a variant of the same types. The three line writers tag their output with version 1
 * and a kind, and parseAlertHistoryLine reads those two members first to choose how to treat the
 * rest. Writers leave out optional members that hold their default, and the reader fills in the
 * same defaults, so a change to one side needs the matching change on the other. Nothing here
 * touches the file or takes a lock; the one piece of shared state is the atomic last id behind
 * newAlertRecordId.
 */
#include "alerts/history/AlertHistoryLine.h"

#include <atomic>
#include <limits>

#include "core/json/JsonLines.h"
#include "core/json/JsonObjectWriter.h"
#include "core/settings/RecentLists.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "core/time/TimeValue.h"

namespace qv {

namespace {

// Masks the 64-bit numbers before they are written, because the reader takes integers as signed
// 64-bit values and wants them non-negative. A value with the top bit set loses that bit.
constexpr std::uint64_t kLow63Bits = std::numeric_limits<std::uint64_t>::max() >> 1;

// Always gives 16 digits, filled from the right with leading zeros: 0x1A2 becomes
// 00000000000001a2. Ids and fingerprints go out this way as text, so they keep all 64 bits.
std::string hex16(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kDigits[value & 0xf];
  return out;
}

// Takes 1 to 16 digits of either case, without a prefix. The length limit is what keeps the shift
// from pushing digits out at the top. "1aF" runs through 1, 26 and 431.
std::optional<std::uint64_t> parseHex(std::string_view text) {
  if (text.empty() || text.size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<std::uint64_t>(digit);
  }
  return value;
}

bool hasFileId(const FileIdentity& identity) {
  for (std::uint8_t byte : identity.fileId) {
    if (byte != 0) return true;
  }
  return false;
}

std::optional<FileIdentity> identityOf(const FlatJsonObject& members, std::string_view key) {
  const auto text = jsonLineText(members, key);
  if (!text) return std::nullopt;
  return parseIdText(utf8ToUtf16(*text));
}

std::u16string textOf(const FlatJsonObject& members, std::string_view key) {
  return jsonLineWideText(members, key).value_or(std::u16string());
}

// A member that is absent or of another kind, such as a number 1, counts as false.
bool flagOf(const FlatJsonObject& members, std::string_view key) {
  const auto found = members.find(key);
  return found != members.end() && found->second.kind == FlatJsonValue::Kind::Flag && found->second.flag;
}

// An absent number becomes 0 and one too large stops at the maximum instead of wrapping:
// 5'000'000'000 reads as 4'294'967'295.
std::uint32_t clamp32(std::optional<std::int64_t> value) {
  if (!value) return 0;
  return static_cast<std::uint32_t>(
      std::min<std::int64_t>(*value, std::numeric_limits<std::uint32_t>::max()));
}

// Only id, utc, off and path are required; without one of them the line is an error. Other members
// that are missing keep the record's defaults, so a count that is absent stays 1 and a line number
// stays unset.
Result<AlertHistoryLine> alertOf(const FlatJsonObject& members) {
  const auto idText = jsonLineText(members, "id");
  const auto id = idText ? parseHex(*idText) : std::nullopt;
  const auto utcText = jsonLineText(members, "utc");
  const auto utc = utcText ? parseIsoUtc(std::string_view(*utcText)) : std::nullopt;
  const auto offset = jsonLineNonNegative(members, "off");
  const auto path = jsonLineText(members, "path");
  if (!id || !utc || !offset || !path)
    return makeError(ErrorKind::InvalidData, "history: alert missing required fields");
  AlertHistoryRecord record;
  record.id = *id;
  record.utc = *utc;
  record.offset = static_cast<std::uint64_t>(*offset);
  record.path = utf8ToWideLenient(*path);
  if (const auto rule = jsonLineNonNegative(members, "rule")) record.rule = static_cast<std::uint32_t>(*rule);
  record.ruleName = textOf(members, "ruleName");
  record.fileIdentity = identityOf(members, "fid").value_or(FileIdentity{});
  record.length = clamp32(jsonLineNonNegative(members, "len"));
  if (const auto line = jsonLineNonNegative(members, "line")) record.line = static_cast<std::uint64_t>(*line);
  record.encoding = textOf(members, "enc");
  if (const auto count = jsonLineNonNegative(members, "count"))
    record.count = static_cast<std::uint64_t>(*count);
  record.aggregated = flagOf(members, "agg");
  // Cleaned on reading as well as on writing, so the 256-unit limit holds for whatever text the
  // line carries.
  record.preview = alertPreviewText(textOf(members, "preview"));
  record.acked = flagOf(members, "acked");
  // The three byte counts mean something only together with the hash. If the hash is absent or
  // unreadable they are not read, and all four fields stay 0, which stands for no fingerprint.
  if (const auto fp = jsonLineText(members, "fp")) {
    if (const auto value = parseHex(*fp)) {
      record.fingerprint = *value;
      record.fpBefore = clamp32(jsonLineNonNegative(members, "fpb"));
      record.fpMatch = clamp32(jsonLineNonNegative(members, "fpm"));
      record.fpAfter = clamp32(jsonLineNonNegative(members, "fpa"));
    }
  }
  return AlertHistoryLine(std::move(record));
}

// An unreadable time gives 0 instead of an error, so an acknowledgement or rotation is not thrown
// away over its time alone.
std::int64_t optionalUtc(const FlatJsonObject& members) {
  const auto text = jsonLineText(members, "utc");
  return text ? parseIsoUtc(std::string_view(*text)).value_or(0) : 0;
}

}  // namespace

std::u16string alertPreviewText(std::u16string_view text) {
  std::u16string out(text.substr(0, kMaxAlertPreview));
  for (char16_t& unit : out) {
    if (unit < 32 || unit == 127) unit = u' ';
  }
  // The cut at 256 units can fall inside a surrogate pair. If the last unit kept is the high half,
  // it goes too and 255 units remain.
  if (!out.empty() && out.back() >= 0xD800 && out.back() <= 0xDBFF) out.pop_back();
  return out;
}

std::uint64_t newAlertRecordId(std::int64_t utcTicks) {
  static std::atomic<std::uint64_t> last{0};
  const std::uint64_t fromClock =
      utcTicks > 0 ? static_cast<std::uint64_t>(utcTicks / kTicksPerMillisecond) << 12 : 0;
  std::uint64_t previous = last.load();
  std::uint64_t next = 0;
  // A failed exchange loads the current last id into previous, so next is worked out afresh and
  // two threads cannot get the same id. At millisecond 1'000 the first id is 4'096'000 and the
  // next in that millisecond 4'096'001. A clock that steps back, or a time of 0 or less, just
  // continues from the last id, and the first is then 1, never 0.
  do {
    next = fromClock > previous ? fromClock : previous + 1;
  } while (!last.compare_exchange_weak(previous, next));
  return next;
}

std::string alertRecordLine(const AlertHistoryRecord& record) {
  JsonObjectWriter out;
  out.unsignedMember("v", 1);
  out.member("t", "alert");
  out.member("id", hex16(record.id));
  out.unsignedMember("rule", record.rule);
  out.addText("ruleName", record.ruleName);
  out.member("utc", formatIsoUtc(record.utc));
  out.addText("path", record.path);
  if (hasFileId(record.fileIdentity)) {
    out.member("fid", formatIdUtf8(record.fileIdentity.volumeSerial, record.fileIdentity.fileId));
  }
  out.unsignedMember("off", record.offset & kLow63Bits);
  out.unsignedMember("len", record.length);
  if (record.line) out.unsignedMember("line", *record.line & kLow63Bits);
  if (!record.encoding.empty()) out.addText("enc", record.encoding);
  out.unsignedMember("count", record.count & kLow63Bits);
  out.boolMember("agg", record.aggregated);
  const std::u16string preview = alertPreviewText(record.preview);
  if (!preview.empty()) out.addText("preview", preview);
  // Compaction relies on this member: it copies no acknowledgement lines, so the read state
  // survives only inside the record itself.
  if (record.acked) out.boolMember("acked", true);
  if (record.fingerprint != 0) {
    out.member("fp", hex16(record.fingerprint));
    out.unsignedMember("fpb", record.fpBefore);
    out.unsignedMember("fpm", record.fpMatch);
    out.unsignedMember("fpa", record.fpAfter);
  }
  return out.finish();
}

std::string alertAckLine(std::uint64_t id, std::int64_t utc) {
  JsonObjectWriter out;
  out.unsignedMember("v", 1);
  out.member("t", "ack");
  out.member("id", hex16(id));
  out.member("utc", formatIsoUtc(utc));
  return out.finish();
}

std::string rotationLine(const RotationRecord& rotation) {
  JsonObjectWriter out;
  out.unsignedMember("v", 1);
  out.member("t", "rot");
  out.member("fid", formatIdUtf8(rotation.fileIdentity.volumeSerial, rotation.fileIdentity.fileId));
  out.addText("from", rotation.from);
  out.addText("to", rotation.to);
  out.member("utc", formatIsoUtc(rotation.utc));
  return out.finish();
}

Result<AlertHistoryLine> parseAlertHistoryLine(std::string_view utf8) {
  auto parsed = parseFlatJsonLine(utf8);
  if (!parsed) return parsed.error();
  const FlatJsonObject& members = *parsed;
  const auto version = jsonLineInteger(members, "v");
  const auto kind = jsonLineText(members, "t");
  if (!version || !kind) return makeError(ErrorKind::InvalidData, "history: missing v/t");
  // Checked before the kind, so the members of another version are never judged by the rules of
  // version 1.
  if (*version != 1) return AlertHistoryLine(IgnoredHistoryLine{});
  if (*kind == "alert") return alertOf(members);
  if (*kind == "ack") {
    const auto idText = jsonLineText(members, "id");
    const auto id = idText ? parseHex(*idText) : std::nullopt;
    if (!id) return makeError(ErrorKind::InvalidData, "history: ack without id");
    return AlertHistoryLine(AlertAck{*id, optionalUtc(members)});
  }
  if (*kind == "rot") {
    const auto identity = identityOf(members, "fid");
    const auto from = jsonLineText(members, "from");
    const auto to = jsonLineText(members, "to");
    // Unlike in an alert, the file identity is required here and an unreadable one makes the line
    // an error.
    if (!identity || !from || !to) return makeError(ErrorKind::InvalidData, "history: bad rotation record");
    return AlertHistoryLine(
        RotationRecord{*identity, utf8ToWideLenient(*from), utf8ToWideLenient(*to), optionalUtc(members)});
  }
  return AlertHistoryLine(IgnoredHistoryLine{});
}

}  // namespace qv
