/*
 * Pins down the byte layout of the messages and which commands the decoder accepts. Well-formed
 * commands go through encodeIpcCommand and back; broken ones are either patched byte by byte or
 * built by messageWith, which can write fields that a command object could not express. Failures
 * are compared by their exact context text through failureOf, so the texts and the order of the
 * decoder's checks are part of what is tested. Query replies have their own small format, tested
 * at the end.
 */
#include "ipc/message/IpcCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "ipc/message/IpcWriter.h"

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Ids are 32 characters long; FieldFaults shows that 31 characters or upper-case letters are
// refused.
const std::u16string kId(32, u'a');

// A message of `kind` with the given payload fields behind a valid payload header.
Bytes messageWith(IpcKind kind, const std::function<void(IpcWriter&)>& fields, std::uint32_t flags = 0,
                  std::uint8_t encoding = 255, std::uint8_t rotation = 255) {
  // A real command is encoded just to get a correct header for the kind. The resize below cuts its
  // payload off, and the payload built here takes its place.
  IpcCommand command;
  command.kind = kind;
  Bytes message = encodeIpcCommand(command);
  message.resize(kIpcHeaderBytes);
  Bytes payload;
  IpcWriter writer(payload);
  writer.putU32(flags);
  writer.putU8(encoding);
  writer.putU8(rotation);
  // These two bytes are reserved and must be zero; with them the payload header is 4 + 1 + 1 + 2 =
  // 8 bytes.
  writer.putU16(0);
  fields(writer);
  const auto size = static_cast<std::uint32_t>(payload.size());
  // The header still holds the size of the payload that was cut off, so the new one is written
  // over it at byte 8. The copy uses the machine's byte order, which has to be low byte first to
  // match the format.
  std::memcpy(message.data() + 8, &size, 4);
  message.insert(message.end(), payload.begin(), payload.end());
  return message;
}

// Gives "decoded" on success and the error's context otherwise, so one string comparison covers
// both outcomes. Each failure is also checked to be InvalidData with code 0, meaning no system
// error code is attached.
std::string failureOf(const Bytes& message) {
  auto decoded = decodeIpcCommand(message);
  if (decoded) return "decoded";
  EXPECT_EQ(decoded.error().kind, ErrorKind::InvalidData);
  EXPECT_EQ(decoded.error().code, 0u);
  return decoded.error().context;
}

TEST(IpcCodec, DefaultActivateIsTwentyFourBytes) {
  const Bytes message = encodeIpcCommand(IpcCommand{});
  // A 16-byte header, then the 8-byte payload header: version 2 at byte 4, kind 1 at byte 6,
  // payload size 8 at byte 8, all low byte first. The two 255 bytes mean that encoding and
  // rotation are not set, which is why the decoded encoding is empty.
  const Bytes expected = {'V', 'N', 'K', '1', 2, 0, 1, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0};
  EXPECT_EQ(message, expected);
  auto decoded = decodeIpcCommand(message);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->kind, IpcKind::Activate);
  EXPECT_FALSE(decoded->encoding);
}

TEST(IpcCodec, EveryFieldSurvivesTheRoundTrip) {
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.flags = IpcFlag::Follow | IpcFlag::SplitBelow | IpcFlag::Regex | IpcFlag::NewWindow;
  open.encoding = 7;
  open.paths = {u"/var/log/a.log", u"/var/log/\u00e9t\u00e9.log"};
  open.formatKey = u"syslog";
  // This offset needs 41 bits, so it would be lost if the field were cut to 32 bits anywhere on
  // the way.
  open.offset = 1ull << 40;
  open.length = 77;
  // An empty text is not the same as a missing one: the field is still sent, with length zero, and
  // must come back present.
  open.searchText = u"";
  auto decoded = decodeIpcCommand(encodeIpcCommand(open));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->flags, open.flags);
  EXPECT_EQ(decoded->encoding, open.encoding);
  EXPECT_EQ(decoded->paths, open.paths);
  EXPECT_EQ(decoded->formatKey, open.formatKey);
  EXPECT_EQ(decoded->offset, open.offset);
  EXPECT_EQ(decoded->length, open.length);
  ASSERT_TRUE(decoded->searchText);  // present and empty
  EXPECT_TRUE(decoded->searchText->empty());

  IpcCommand report;
  report.kind = IpcKind::LinkedWindowReport;
  report.paths = {u"/a", u"/b"};
  report.instanceId = kId;
  report.groupId = std::u16string(32, u'0');
  report.nodeId = std::u16string(32, u'f');
  report.windowNumber = 1000;
  report.title = u"";
  // The index counts from 0 and must stay below the number of paths, here two; otherwise the
  // report would not decode.
  report.activeSource = 1;
  report.windowHandle = 0x1234;
  decoded = decodeIpcCommand(encodeIpcCommand(report));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->instanceId, report.instanceId);
  EXPECT_EQ(decoded->groupId, report.groupId);
  EXPECT_EQ(decoded->nodeId, report.nodeId);
  EXPECT_EQ(decoded->windowNumber, 1000u);
  EXPECT_EQ(decoded->title, std::u16string());
  EXPECT_EQ(decoded->activeSource, 1u);
  EXPECT_EQ(decoded->windowHandle, 0x1234u);

  IpcCommand events;
  events.kind = IpcKind::OpenEventLog;
  events.flags = IpcFlag::NoMonitor | IpcFlag::Tray;
  events.eventSource = u"eventlog://local/System";
  events.eventHistory = u"last:1h";
  // 63 is accepted as a level value while 64 is refused in FieldFaults.
  events.eventLevels = 63;
  events.eventProviders = {u"Disk", u"Ntfs"};
  events.eventIds = u"7,11";
  decoded = decodeIpcCommand(encodeIpcCommand(events));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->eventProviders, events.eventProviders);
  EXPECT_EQ(decoded->eventLevels, 63u);
  EXPECT_EQ(decoded->eventIds, events.eventIds);

  IpcCommand tool;
  tool.kind = IpcKind::ToolCall;
  tool.queryName = u"search_get";
  tool.queryArguments = "{\"id\":1}";
  decoded = decodeIpcCommand(encodeIpcCommand(tool));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->queryName, tool.queryName);
  EXPECT_EQ(decoded->queryArguments, tool.queryArguments);
}

TEST(IpcCodec, HeaderAndFramingFaults) {
  // A valid message serves as the base. Each case changes one thing in a copy, so the expected
  // error can have no other cause.
  Bytes message = encodeIpcCommand(IpcCommand{});
  EXPECT_EQ(failureOf(Bytes(message.begin(), message.begin() + 15)), "ipc: short header");
  Bytes badMagic = message;
  badMagic[3] = '2';
  EXPECT_EQ(failureOf(badMagic), "ipc: bad header");
  Bytes badVersion = message;
  badVersion[4] = 1;
  EXPECT_EQ(failureOf(badVersion), "ipc: bad header");
  Bytes reserved = message;
  // Byte 15 is the last one of the header; a nonzero value there counts as a bad header, not as
  // data to ignore.
  reserved[15] = 1;
  EXPECT_EQ(failureOf(reserved), "ipc: bad header");
  Bytes huge = message;
  // The message still has its 8 payload bytes, so its size is wrong too. Expecting "payload too
  // large" fixes the order: the limit is checked before the announced size is compared with the
  // real one.
  const std::uint32_t tooLarge = kIpcMaxPayloadBytes + 1;
  std::memcpy(huge.data() + 8, &tooLarge, 4);
  EXPECT_EQ(failureOf(huge), "ipc: payload too large");

  // The payload is 8 + 4 = 12 bytes and the header says so; dropping the last byte leaves 11. The
  // four zero bytes are never read as a field because the size check comes first.
  Bytes shortBody = messageWith(IpcKind::Activate, [](IpcWriter& w) { w.putU32(0); });
  shortBody.pop_back();
  EXPECT_EQ(failureOf(shortBody), "ipc: size mismatch");
  // checkIpcHeader accepts a message that is still incomplete and returns the full length, header
  // included: 16 + 12 = 28 here, while 27 bytes are present. A reader can thus learn how many
  // bytes to wait for.
  auto length = checkIpcHeader(shortBody);
  ASSERT_TRUE(length);
  EXPECT_EQ(*length, shortBody.size() + 1);

  // The kind numbers have gaps, so a check against the largest number would not do: 7 and 8 are
  // refused as well as 0 and 26. All four fit in one byte, so patching the low byte is enough.
  for (const std::uint16_t kind : {0, 7, 8, 26}) {
    Bytes unknown = message;
    unknown[6] = static_cast<std::uint8_t>(kind);
    EXPECT_EQ(failureOf(unknown), "ipc: unknown command") << kind;
  }
  Bytes noPayload = message;
  // Message and announced size are both cut to 6 payload bytes. They agree, so the size check
  // passes and the failure comes from the payload header, which needs 8.
  noPayload.resize(kIpcHeaderBytes + 6);
  noPayload[8] = 6;
  EXPECT_EQ(failureOf(noPayload), "ipc: short payload");
  Bytes payloadReserved = message;
  // Byte 23 is the last byte of the payload header, in its reserved part. It gives the same error
  // as a payload that is too short.
  payloadReserved[23] = 1;
  EXPECT_EQ(failureOf(payloadReserved), "ipc: short payload");
}

TEST(IpcCodec, PayloadHeaderRules) {
  const auto none = [](IpcWriter&) {};
  const auto onePath = [](IpcWriter& w) { w.putTextField(1, u"/x"); };
  // Flags are checked against the kind: Activate refuses Tray but takes NewWindow, as the next
  // check shows.
  EXPECT_EQ(failureOf(messageWith(IpcKind::Activate, none, IpcFlag::Tray)),
            "ipc: flags not valid for this command");
  EXPECT_EQ(failureOf(messageWith(IpcKind::Activate, none, IpcFlag::NewWindow)), "decoded");
  // Encoding 7 survives the round trip above and 8 is refused. ShowFolder takes no encoding at
  // all, so even 1, which is in range, is an error there.
  EXPECT_EQ(failureOf(messageWith(IpcKind::OpenFiles, onePath, 0, 8)), "ipc: bad encoding");
  EXPECT_EQ(failureOf(messageWith(IpcKind::ShowFolder, onePath, 0, 1)), "ipc: bad encoding");
  // OpenFiles has no rotation policy, so even 0 is refused; the value for "not set" is 255, not 0.
  // MonitorFiles does take one, with 1 accepted and 2 refused.
  EXPECT_EQ(failureOf(messageWith(IpcKind::OpenFiles, onePath, 0, 255, 0)), "ipc: bad rotation policy");
  EXPECT_EQ(failureOf(messageWith(IpcKind::MonitorFiles, onePath, 0, 255, 2)), "ipc: bad rotation policy");
  EXPECT_EQ(failureOf(messageWith(IpcKind::MonitorFiles, onePath, 0, 3, 1)), "decoded");
}

TEST(IpcCodec, FieldFaults) {
  struct Case {
    IpcKind kind;
    std::function<void(IpcWriter&)> fields;
    const char* expected;
  };
  // Writes a field by hand as id, reserved part, byte length and value. This allows unknown ids, a
  // nonzero reserved part and values that are not whole UTF-16 units, such as three bytes.
  const auto raw = [](std::uint16_t id, std::uint16_t reserved, Bytes value) {
    return [=](IpcWriter& w) {
      w.putU16(id);
      w.putU16(reserved);
      w.putU32(static_cast<std::uint32_t>(value.size()));
      for (auto b : value) w.putU8(b);
    };
  };
  // OpenFiles needs a path. Placing a good one first leaves the second field as the single fault.
  const auto path = [](IpcWriter& w) { w.putTextField(1, u"/x"); };
  const auto both = [](auto a, auto b) {
    // Captures by value, since the returned function is stored in the table and runs after both()
    // has returned.
    return [=](IpcWriter& w) {
      a(w);
      b(w);
    };
  };
  // A lone id is 2 of the 8 bytes a field header needs. The field that exceeds its payload
  // announces 4 bytes but brings 2. A path may not be empty, hold a zero unit or have an odd byte
  // count. Numbers must have the exact width of their field: a 32-bit value in field 3 and a
  // 64-bit value in field 17 are both "bad number". Length cases sit just past a limit, such as 73
  // units for a format key or 513 for a title.
  const Case cases[] = {
      {IpcKind::OpenFiles, both(path, raw(0, 0, {})), "ipc: bad field header"},
      {IpcKind::OpenFiles, both(path, raw(24, 0, {})), "ipc: bad field header"},
      {IpcKind::OpenFiles, both(path, raw(2, 1, {'a', 0})), "ipc: bad field header"},
      {IpcKind::OpenFiles, both(path, [](IpcWriter& w) { w.putU16(2); }), "ipc: bad field header"},
      {IpcKind::OpenFiles, both(path, [](IpcWriter& w) { w.putTextField(6, u"x"); }),
       "ipc: field not valid for this command"},
      {IpcKind::OpenFiles, both(path, [](IpcWriter& w) { w.putTextField(2, u"a"), w.putTextField(2, u"b"); }),
       "ipc: duplicate field"},
      {IpcKind::OpenFiles,
       both(path, [](IpcWriter& w) { w.putU16(2), w.putU16(0), w.putU32(4), w.putU16(u'a'); }),
       "ipc: field exceeds payload"},
      {IpcKind::OpenFiles, raw(1, 0, {'a', 0, 0, 0}), "ipc: bad path"},
      {IpcKind::OpenFiles, raw(1, 0, {'a', 0, 'b'}), "ipc: bad path"},
      {IpcKind::OpenFiles, raw(1, 0, {}), "ipc: bad path"},
      {IpcKind::OpenFiles, both(path, [](IpcWriter& w) { w.putTextField(2, std::u16string(73, u'k')); }),
       "ipc: bad format key"},
      {IpcKind::OpenFiles, both(path, [](IpcWriter& w) { w.putU64Field(3, 0); }),
       "ipc: line numbers start at 1"},
      {IpcKind::OpenFiles, both(path, [](IpcWriter& w) { w.putU32Field(3, 5); }), "ipc: bad number"},
      {IpcKind::OpenFiles, both(path, [](IpcWriter& w) { w.putU64Field(8, 5); }), "ipc: bad length"},
      {IpcKind::OpenFiles, both(path, [](IpcWriter& w) { w.putTextField(5, std::u16string(4097, u's')); }),
       "ipc: bad text field"},
      {IpcKind::OpenEventLog, [](IpcWriter& w) { w.putU32Field(11, 64); }, "ipc: bad event levels"},
      {IpcKind::OpenEventLog, [](IpcWriter& w) { w.putTextField(12, u"a'b\"c"); }, "ipc: bad event provider"},
      {IpcKind::OpenEventLog, [](IpcWriter& w) { w.putTextField(10, std::u16string(65, u'h')); },
       "ipc: bad event history"},
      {IpcKind::LinkedWindowClosed, [](IpcWriter& w) { w.putTextField(15, std::u16string(32, u'A')); },
       "ipc: bad instance id"},
      {IpcKind::LinkedWindowClosed, [](IpcWriter& w) { w.putTextField(15, std::u16string(31, u'a')); },
       "ipc: bad instance id"},
      {IpcKind::LinkedWindowReport, [](IpcWriter& w) { w.putU64Field(17, 2); }, "ipc: bad number"},
      {IpcKind::LinkedWindowReport, [](IpcWriter& w) { w.putU32Field(17, 1); }, "ipc: bad window number"},
      {IpcKind::LinkedWindowReport, [](IpcWriter& w) { w.putU32Field(19, 64); }, "ipc: bad active source"},
      {IpcKind::LinkedWindowReport, [](IpcWriter& w) { w.putU64Field(20, 0); }, "ipc: bad window"},
      {IpcKind::LinkedWindowReport, [](IpcWriter& w) { w.putTextField(18, std::u16string(513, u't')); },
       "ipc: bad title"},
      {IpcKind::ToolCall, [](IpcWriter& w) { w.putTextField(21, u"Search"); }, "ipc: bad query name"},
      {IpcKind::ToolCall, [](IpcWriter& w) { w.putBytesField(22, std::string("a\0b", 3)); },
       "ipc: bad query arguments"},
  };
  for (const Case& c : cases) EXPECT_EQ(failureOf(messageWith(c.kind, c.fields)), c.expected) << c.expected;
}

TEST(IpcCodec, PathCountsAndRepeats) {
  // A path may repeat without being a "duplicate field", unlike the format key in FieldFaults. The
  // same text is used each time, so equal paths are accepted too.
  const auto paths = [](int count) {
    return [count](IpcWriter& w) {
      for (int i = 0; i < count; ++i) w.putTextField(1, u"/p");
    };
  };
  EXPECT_EQ(failureOf(messageWith(IpcKind::OpenFiles, paths(4096))), "decoded");
  EXPECT_EQ(failureOf(messageWith(IpcKind::OpenFiles, paths(4097))), "ipc: bad path");
  EXPECT_EQ(failureOf(messageWith(IpcKind::OpenFiles, paths(0))), "ipc: command needs paths");
  // The allowed count depends on the kind: two paths are too many for ShowFolder, while OpenFiles
  // takes up to 4,096.
  EXPECT_EQ(failureOf(messageWith(IpcKind::ShowFolder, paths(2))), "ipc: bad path");
  const auto providers = [](int count) {
    return [count](IpcWriter& w) {
      // The source comes first because OpenEventLog is refused without one, which would hide the
      // result of counting the providers.
      w.putTextField(9, u"System");
      for (int i = 0; i < count; ++i) w.putTextField(12, u"P");
    };
  };
  EXPECT_EQ(failureOf(messageWith(IpcKind::OpenEventLog, providers(32))), "decoded");
  EXPECT_EQ(failureOf(messageWith(IpcKind::OpenEventLog, providers(33))), "ipc: bad event provider");
}

TEST(IpcCodec, RulesAcrossFields) {
  struct Case {
    IpcCommand command;
    const char* expected;
  };
  // Starts from an empty command of the kind and lets the case fill in the rest. The helpers below
  // capture by reference, which works because fill is called before they return.
  const auto command = [](IpcKind kind, auto fill) {
    IpcCommand c;
    c.kind = kind;
    fill(c);
    return c;
  };
  const auto open = [&](auto fill) {
    return command(IpcKind::OpenFiles, [&](IpcCommand& c) {
      c.paths = {u"/x"};
      fill(c);
    });
  };
  // Sets the ids and the number that a report must have, so a case can remove one or add a
  // conflict and meet just the rule it is about.
  const auto report = [&](auto fill) {
    return command(IpcKind::LinkedWindowReport, [&](IpcCommand& c) {
      c.instanceId = c.groupId = kId;
      c.windowNumber = 2;
      fill(c);
    });
  };
  // Each field here is valid by itself; the combination decides. Being present is what counts, not
  // the value: an offset of 0 conflicts with a line, and an empty filePattern is already a folder
  // search.
  const Case cases[] = {
      {open([](IpcCommand& c) { c.flags = IpcFlag::Paused | IpcFlag::Follow; }),
       "ipc: paused and follow are exclusive"},
      {open([](IpcCommand& c) { c.flags = IpcFlag::SplitRight | IpcFlag::SplitBelow; }),
       "ipc: two split directions"},
      {open([](IpcCommand& c) { c.line = 1, c.offset = 0; }), "ipc: line and offset are exclusive"},
      {open([](IpcCommand& c) { c.length = 4; }), "ipc: length needs an offset"},
      {command(IpcKind::ShowFolder,
               [](IpcCommand& c) { c.paths = {u"/d"}, c.filePattern = u"", c.contentText = u"x"; }),
       "ipc: one folder search at a time"},
      {command(IpcKind::ShowFolder, [](IpcCommand& c) { c.paths = {u"/d"}, c.filePattern = u""; }),
       "decoded"},
      {command(IpcKind::OpenEventLog, [](IpcCommand&) {}), "ipc: an event source is needed"},
      {command(IpcKind::OpenEventLog,
               [](IpcCommand& c) { c.eventSource = u"S", c.xpath = u"*", c.eventIds = u"1"; }),
       "ipc: an XPath query replaces levels, providers and IDs"},
      {command(IpcKind::LinkedWindowClosed, [](IpcCommand&) {}), "ipc: a linked window id is needed"},
      {report([](IpcCommand& c) { c.windowNumber.reset(); }),
       "ipc: a linked window needs its group and number"},
      {report([](IpcCommand& c) {
         // Three sources have the indexes 0 to 2, so 3 is one too far and the next case, with 2,
         // decodes. With no sources 1 is refused, yet 0 is accepted.
         c.paths = {u"/a", u"/b", u"/c"}, c.activeSource = 3;
       }),
       "ipc: the active source is not one of the sources"},
      {report([](IpcCommand& c) {
         c.paths = {u"/a", u"/b", u"/c"}, c.activeSource = 2;
       }),
       "decoded"},
      {report([](IpcCommand& c) { c.activeSource = 1; }), "ipc: the active source is not one of the sources"},
      {report([](IpcCommand& c) { c.activeSource = 0; }), "decoded"},
      {command(IpcKind::ToolCall, [](IpcCommand&) {}), "ipc: a query needs its name"},
      {command(IpcKind::TransferQuestion, [](IpcCommand& c) { c.instanceId = c.groupId = kId; }),
       "ipc: a view transfer needs its window, group and descriptor"},
      {command(IpcKind::LinkedWindowList, [](IpcCommand& c) { c.groupId = kId; }),
       "ipc: the linked windows need their group and list"},
      {command(IpcKind::SettingsNotice, [](IpcCommand&) {}), "ipc: a settings notice needs its group"},
      {command(IpcKind::ViewDrop, [](IpcCommand& c) { c.instanceId = c.groupId = kId; }),
       "ipc: a tab drop needs its window, group and place"},
      {command(IpcKind::ViewDrop,
               [](IpcCommand& c) {
                 c.instanceId = c.groupId = kId;
                 c.queryArguments = "drag";
               }),
       "decoded"},
  };
  // The commands go through the normal encoder, which writes contradictory ones without complaint;
  // the rules are enforced when decoding.
  for (const Case& c : cases) EXPECT_EQ(failureOf(encodeIpcCommand(c.command)), c.expected) << c.expected;
}

TEST(IpcCodec, QueryArgumentLimitsDependOnTheKind) {
  IpcCommand transfer;
  transfer.kind = IpcKind::ViewTransfer;
  transfer.instanceId = transfer.groupId = kId;
  // A view transfer may carry 524,288 bytes of arguments and a tool call 65,536. Each limit is
  // tested at its last accepted size and then with one byte more, so using one limit for both
  // kinds would fail here.
  transfer.queryArguments = std::string(524288, 'v');
  EXPECT_EQ(failureOf(encodeIpcCommand(transfer)), "decoded");
  transfer.queryArguments.push_back('v');
  EXPECT_EQ(failureOf(encodeIpcCommand(transfer)), "ipc: bad query arguments");
  IpcCommand tool;
  tool.kind = IpcKind::ToolCall;
  tool.queryName = u"search_get";
  tool.queryArguments = std::string(65536, 'a');
  EXPECT_EQ(failureOf(encodeIpcCommand(tool)), "decoded");
  tool.queryArguments.push_back('a');
  EXPECT_EQ(failureOf(encodeIpcCommand(tool)), "ipc: bad query arguments");
}

TEST(IpcCodec, EventValuesGoThroughTheReceiversChecks) {
  IpcCommand events;
  events.kind = IpcKind::OpenEventLog;
  events.eventSource = u"not a source";
  // The receiver can pass its own checks for event values. Those left unset do not reject
  // anything, as the other tests show by decoding event logs without them.
  IpcValueChecks checks;
  checks.eventSource = [](std::u16string_view text) { return text.find(u' ') == std::u16string_view::npos; };
  auto decoded = decodeIpcCommand(encodeIpcCommand(events), checks);
  ASSERT_FALSE(decoded);
  EXPECT_STREQ(decoded.error().context, "ipc: bad event source");
  // The source check stays set, so the source must now pass it; otherwise the error would still be
  // about the source and the ID check would not be seen.
  events.eventSource = u"System";
  events.eventIds = u"x";
  checks.eventIds = [](std::u16string_view text) { return text != u"x"; };
  decoded = decodeIpcCommand(encodeIpcCommand(events), checks);
  ASSERT_FALSE(decoded);
  EXPECT_STREQ(decoded.error().context, "ipc: bad event IDs");
}

TEST(IpcCodec, QueryReplies) {
  const Bytes answered = encodeIpcQueryReply(IpcReplyStatus::Answered, "{\"ok\":true}");
  auto parsed = parseIpcQueryReply(answered);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->status, IpcReplyStatus::Answered);
  EXPECT_EQ(parsed->text, "{\"ok\":true}");
  // Text is kept for an answered query but not for this status, so "dropped" does not come back.
  parsed = parseIpcQueryReply(encodeIpcQueryReply(IpcReplyStatus::NoAnswerInTime, "dropped"));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->status, IpcReplyStatus::NoAnswerInTime);
  EXPECT_TRUE(parsed->text.empty());

  // The reply states the length of its text, and the byte count must match exactly: one byte less
  // or more is an error. Three or four zero bytes are refused as well.
  Bytes oneShort = answered;
  oneShort.pop_back();
  Bytes oneLong = answered;
  oneLong.push_back('x');
  for (const Bytes& bad : {oneShort, oneLong, Bytes{0, 0, 0}, Bytes{0, 0, 0, 0}}) {
    auto failed = parseIpcQueryReply(bad);
    ASSERT_FALSE(failed);
    EXPECT_STREQ(failed.error().context, "ipc: bad query reply");
  }
  // A status reply is just its number in four bytes, low byte first, with no text after it.
  EXPECT_EQ(encodeIpcStatusReply(1), (Bytes{1, 0, 0, 0}));
}

}  // namespace
}  // namespace qv
