/*
 * Builds each line by appending JSON pieces in a fixed order, leaving out optional members that
 * have nothing to say, and converts file identities between struct, byte array and text. Free text
 * goes through the escaping helper, while numbers, times and fixed names are inserted directly.
 * The parser refuses members it does not know, so a name added here must also be added to its
 * lists.
 */
#include "search/results/SavedResultsLines.h"

#include "core/base/Format.h"
#include "core/json/JsonEscape.h"
#include "core/text/numbers/HexText.h"
#include "core/time/TimeText.h"
#include "search/definitionjson/SearchDefinitionJson.h"

namespace qv {
namespace {

// The helper escapes only the inside of the string; the surrounding quotes are added here.
void appendSavedJsonString(std::u16string& out, std::u16string_view text) {
  out += u'"';
  json::appendEscapedUtf16(out, text, json::kStoredTextEscapes);
  out += u'"';
}

// Saved times drop a zero millisecond part; a zero time is the first second of 1601.
std::u16string savedTimeText(std::int64_t ticks) {
  // Negative ticks are raised to zero, so -1 is written as the same time as 0.
  return formatRecordTimeIso(ticks < 0 ? 0 : ticks);
}

// The file writes lower-case hex only; anything else is not an identity.
int lowerHexDigitValue(char16_t c) {
  // So '7' gives 7, 'f' gives 15, and 'F' gives -1.
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

std::u16string writeSavedResultsHeader(const SavedResultsHeader& header) {
  std::u16string line = format(u"{{\"kind\":\"{}\",\"schemaVersion\":{},\"mode\":", kSavedResultsKind,
                               kSavedResultsSchemaVersion);
  appendSavedJsonString(line, header.mode);
  line += u",\"name\":";
  appendSavedJsonString(line, header.name);
  // The session object opened here stays open over the following pieces, so that the optional
  // saved search members still land inside it. Doubled braces in a format string stand for one
  // literal brace.
  line += format(u",\"savedUtc\":\"{}\",\"session\":{{\"id\":{},\"parent\":{},\"state\":",
                 savedTimeText(header.savedUtc), header.sessionId, header.parent);
  appendSavedJsonString(line, header.state);
  line += u",\"message\":";
  appendSavedJsonString(line, header.message);
  line += u",\"summary\":";
  appendSavedJsonString(line, header.summary);
  line +=
      format(u",\"startedUtc\":\"{}\",\"completedUtc\":\"{}\",\"matches\":{},\"stored\":{},\"truncated\":{}",
             savedTimeText(header.startedUtc), savedTimeText(header.completedUtc), header.matches,
             header.stored, header.truncated ? u"true" : u"false");
  // The id decides for both members: a version without an id is not written.
  if (!header.savedSearchId.empty()) {
    line += u",\"savedSearchId\":";
    appendSavedJsonString(line, header.savedSearchId);
    line += format(u",\"savedSearchVersion\":{}", header.savedSearchVersion);
  }
  line += u"},\"definition\":";
  // The definition's own writer gives a whole JSON value, so it is added without quotes or
  // escaping.
  line += writeSearchDefinitionJson(header.definition);
  // Zero steps mean no grouping. With 3 steps and 5 sequences the parser will expect `stored` to
  // be 15.
  if (header.steps != 0) {
    line += format(u",\"grouping\":{{\"steps\":{},\"sequences\":{}}}", header.steps, header.sequences);
  }
  line += u",\"sources\":[";
  bool first = true;
  for (const SavedResultsSource& source : header.sources) {
    line += first ? u"{\"name\":" : u",{\"name\":";
    first = false;
    appendSavedJsonString(line, source.name);
    line += u",\"uri\":";
    appendSavedJsonString(line, source.uri);
    // The parser demands an identity and an end from every source that is not marked as an event,
    // so the two branches must match its rule.
    if (source.event) {
      line += u",\"event\":true";
    } else {
      line += format(u",\"identity\":\"{}\",\"end\":{}", formatFileIdentity(source.identity), source.end);
    }
    if (!source.format.empty()) {
      line += u",\"format\":";
      appendSavedJsonString(line, source.format);
    }
    line += format(u",\"scopes\":{}}}", source.scopes);
  }
  line += u"]}";
  return line;
}

// Just `s`, `b`, `e`, `l`, `r` and `p` are written for every result, and these are the members the
// parser requires.
std::u16string writeSavedResultLine(const SavedResult& result) {
  std::u16string line = format(u"{{\"s\":{},\"b\":{},\"e\":{},\"l\":{},\"r\":{}", result.s, result.b,
                               result.e, result.l, result.r);
  // The id decides for all five members: when it is 0, the other four are dropped whatever they
  // hold. The cast makes `f` print as a number even if its type is a character type.
  if (result.id != 0) {
    line += format(u",\"id\":{},\"seq\":{},\"f\":{},\"fb\":{},\"fe\":{}", result.id, result.seq,
                   static_cast<unsigned>(result.f), result.fb, result.fe);
  }
  if (!result.m) line += u",\"m\":false";
  // Kind and value go together, since the parser requires `tv` whenever `tk` is there.
  if (result.tk != TimeKind::none)
    line += format(u",\"tk\":\"{}\",\"tv\":{}", savedTimeKindName(result.tk), result.tv);
  line += u",\"p\":";
  appendSavedJsonString(line, result.p);
  if (!result.x.empty()) {
    line += u",\"x\":";
    appendSavedJsonString(line, result.x);
  }
  // A special value marks a result without a sequence, so sequence number 0 is written like any
  // other.
  if (result.g != kSavedResultNoSequence)
    line += format(u",\"g\":{},\"k\":{}", result.g, static_cast<unsigned>(result.k));
  line += u'}';
  return line;
}

std::u16string writeSavedSequence(const SavedSequence& sequence) {
  std::u16string line = format(u"{{\"q\":{},\"t0\":{},\"t1\":{}", sequence.q, sequence.t0, sequence.t1);
  // An empty list is left out, and the parser reads a missing `c` as an empty one.
  if (!sequence.c.empty()) {
    line += u",\"c\":[";
    for (std::size_t i = 0; i < sequence.c.size(); ++i) {
      if (i != 0) line += u',';
      appendSavedJsonString(line, sequence.c[i]);
    }
    line += u']';
  }
  line += u'}';
  return line;
}

std::u16string formatFileIdentity(const SavedIdentityBytes& identity) {
  std::uint64_t number = 0;
  // Goes from byte 7 down to byte 0, so the last byte ends up in the highest digits. Bytes 34 12
  // followed by six zeros give 0000000000001234.
  for (int i = 7; i >= 0; --i) number = (number << 8) | identity[static_cast<std::size_t>(i)];
  std::u16string text = format(u"{:016x}:", number);
  appendHexBytes(text, std::span<const std::uint8_t>(identity).subspan(8));
  return text;
}

std::optional<SavedIdentityBytes> parseFileIdentity(std::u16string_view text) {
  constexpr std::size_t kIdentityTextLength = 49;
  constexpr std::size_t kIdentityColumn = 16;
  // The length is 16 digits, a colon and 32 digits. Checking it first keeps every index below
  // within the text.
  if (text.size() != kIdentityTextLength || text[kIdentityColumn] != u':') return std::nullopt;
  SavedIdentityBytes bytes{};
  std::uint64_t number = 0;
  for (std::size_t i = 0; i < kIdentityColumn; ++i) {
    const int digit = lowerHexDigitValue(text[i]);
    if (digit < 0) return std::nullopt;
    number = (number << 4) | static_cast<std::uint64_t>(digit);
  }
  // Puts the lowest byte first again, undoing the loop in `formatFileIdentity`.
  for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(number >> (8 * i));
  for (std::size_t i = 0; i < 16; ++i) {
    // Pair `i` stands at 17 + 2i and 18 + 2i, so the last pair is at 47 and 48, the end of the
    // text.
    const int high = lowerHexDigitValue(text[kIdentityColumn + 1 + 2 * i]);
    const int low = lowerHexDigitValue(text[kIdentityColumn + 2 + 2 * i]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[8 + i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return bytes;
}

// Shifting fixes the byte order whatever the machine uses, so the saved text shows the volume
// serial as an ordinary number. `fileIdentityOfSaved` is the inverse and has to keep the same
// layout.
SavedIdentityBytes savedIdentityOf(const FileIdentity& identity) {
  SavedIdentityBytes bytes{};
  for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(identity.volumeSerial >> (8 * i));
  for (std::size_t i = 0; i < 16; ++i) bytes[8 + i] = identity.fileId[i];
  return bytes;
}

FileIdentity fileIdentityOfSaved(const SavedIdentityBytes& bytes) {
  FileIdentity identity;
  // The cast comes before the shift because a byte is otherwise widened only to int, which is too
  // narrow for shifts up to 56.
  for (std::size_t i = 0; i < 8; ++i)
    identity.volumeSerial |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  for (std::size_t i = 0; i < 16; ++i) identity.fileId[i] = bytes[8 + i];
  return identity;
}

std::u16string_view savedTimeKindName(TimeKind kind) {
  return kind == TimeKind::instant ? u"utc" : timeKindName(kind);
}

}  // namespace qv
