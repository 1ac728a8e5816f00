#include "ipc/message/IpcCodec.h"

#include <algorithm>
#include <cstring>

#include "ipc/message/IpcKindRules.h"
#include "ipc/message/IpcLimits.h"
#include "ipc/message/IpcReader.h"
#include "ipc/message/IpcWriter.h"

namespace qv {
namespace {

constexpr std::uint8_t kMagic[4] = {'V', 'N', 'K', '1'};
constexpr std::uint16_t kFormatVersion = 2;
constexpr std::uint8_t kAbsent = 255;
constexpr std::uint8_t kMaxEncoding = 7;
constexpr std::uint8_t kMaxRotation = 1;
constexpr std::uint16_t kMaxFieldId = 23;

constexpr std::size_t kMaxSearchUnits = 4096;
constexpr std::size_t kMaxEventHistoryUnits = 64;
constexpr std::uint32_t kMaxEventLevels = 63;
constexpr std::size_t kMaxProviderUnits = 255;
constexpr std::size_t kMaxProviders = 32;
constexpr std::size_t kMaxEventIdsUnits = 1024;
constexpr std::size_t kMaxXPathUnits = 4096;
constexpr std::uint32_t kMinWindowNumber = 2;
constexpr std::uint32_t kMaxActiveSource = 64;
constexpr std::size_t kMaxQueryNameUnits = 64;
constexpr std::size_t kMaxTransferArgumentBytes = 524288;
constexpr std::size_t kMaxQueryArgumentBytes = 65536;

enum Field : std::uint16_t {
  kPath = 1,
  kFormatKey = 2,
  kLine = 3,
  kOffset = 4,
  kSearchText = 5,
  kFilePattern = 6,
  kContentText = 7,
  kLength = 8,
  kEventSource = 9,
  kEventHistory = 10,
  kEventLevels = 11,
  kEventProvider = 12,
  kEventIds = 13,
  kXPath = 14,
  kInstanceId = 15,
  kGroupId = 16,
  kWindowNumber = 17,
  kTitle = 18,
  kActiveSource = 19,
  kWindowHandle = 20,
  kQueryName = 21,
  kQueryArguments = 22,
  kNodeId = 23,
};

Error invalid(const char* context) {
  return makeError(ErrorKind::InvalidData, context);
}

bool isQueryName(std::u16string_view text) {
  return !text.empty() && text.size() <= kMaxQueryNameUnits &&
         std::all_of(text.begin(), text.end(), [](char16_t c) {
           return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
         });
}

bool passes(const std::function<bool(std::u16string_view)>& check, std::u16string_view value) {
  return !check || check(value);
}

void writeHeader(std::vector<std::uint8_t>& message, IpcKind kind, std::size_t payloadBytes) {
  IpcWriter writer(message);
  for (const std::uint8_t byte : kMagic) writer.putU8(byte);
  writer.putU16(kFormatVersion);
  writer.putU16(static_cast<std::uint16_t>(kind));
  writer.putU32(static_cast<std::uint32_t>(payloadBytes));
  writer.putU32(0);
}

void writeFields(IpcWriter& writer, const IpcCommand& c) {
  for (const auto& path : c.paths) writer.putTextField(kPath, path);
  if (!c.formatKey.empty()) writer.putTextField(kFormatKey, c.formatKey);
  if (c.line) writer.putU64Field(kLine, *c.line);
  if (c.offset) writer.putU64Field(kOffset, *c.offset);
  if (c.length) writer.putU32Field(kLength, *c.length);
  if (c.searchText) writer.putTextField(kSearchText, *c.searchText);
  if (c.filePattern) writer.putTextField(kFilePattern, *c.filePattern);
  if (c.contentText) writer.putTextField(kContentText, *c.contentText);
  if (!c.eventSource.empty()) writer.putTextField(kEventSource, c.eventSource);
  if (c.eventHistory) writer.putTextField(kEventHistory, *c.eventHistory);
  if (c.eventLevels) writer.putU32Field(kEventLevels, *c.eventLevels);
  for (const auto& provider : c.eventProviders) writer.putTextField(kEventProvider, provider);
  if (c.eventIds) writer.putTextField(kEventIds, *c.eventIds);
  if (c.xpath) writer.putTextField(kXPath, *c.xpath);
  if (!c.instanceId.empty()) writer.putTextField(kInstanceId, c.instanceId);
  if (!c.groupId.empty()) writer.putTextField(kGroupId, c.groupId);
  if (c.windowNumber) writer.putU32Field(kWindowNumber, *c.windowNumber);
  if (c.title) writer.putTextField(kTitle, *c.title);
  if (c.activeSource) writer.putU32Field(kActiveSource, *c.activeSource);
  if (c.windowHandle) writer.putU64Field(kWindowHandle, *c.windowHandle);
  if (!c.nodeId.empty()) writer.putTextField(kNodeId, c.nodeId);
  if (!c.queryName.empty()) writer.putTextField(kQueryName, c.queryName);
  if (!c.queryArguments.empty()) writer.putBytesField(kQueryArguments, c.queryArguments);
}

// Reads the value of one field into the command, by the value rules of its id.
class FieldDecoder {
 public:
  FieldDecoder(IpcCommand& command, const IpcKindRules& rules, const IpcValueChecks& checks)
      : c_(command), rules_(rules), checks_(checks) {}

  Status decode(std::uint16_t id, std::span<const std::uint8_t> value);

 private:
  // A text of `minUnits` to `maxUnits` units, else `message`.
  Result<std::u16string> text(std::span<const std::uint8_t> value, std::size_t minUnits, std::size_t maxUnits,
                              const char* message) const;
  Result<std::uint32_t> u32(std::span<const std::uint8_t> value, const char* message) const;
  Result<std::uint64_t> u64(std::span<const std::uint8_t> value, const char* message) const;
  Status id(std::span<const std::uint8_t> value, std::u16string& target) const;

  IpcCommand& c_;
  const IpcKindRules& rules_;
  const IpcValueChecks& checks_;
};

Result<std::u16string> FieldDecoder::text(std::span<const std::uint8_t> value, std::size_t minUnits,
                                          std::size_t maxUnits, const char* message) const {
  IpcReader reader(value, message);
  auto read = reader.readUtf16Text(value.size());
  if (!read) return read.error();
  if (read->size() < minUnits || read->size() > maxUnits) return invalid(message);
  return read;
}

Result<std::uint32_t> FieldDecoder::u32(std::span<const std::uint8_t> value, const char* message) const {
  if (value.size() != 4) return invalid(message);
  return IpcReader(value, message).readU32();
}

Result<std::uint64_t> FieldDecoder::u64(std::span<const std::uint8_t> value, const char* message) const {
  if (value.size() != 8) return invalid(message);
  return IpcReader(value, message).readU64();
}

Status FieldDecoder::id(std::span<const std::uint8_t> value, std::u16string& target) const {
  constexpr const char* kMessage = "ipc: bad instance id";
  auto read = text(value, kIpcIdUnits, kIpcIdUnits, kMessage);
  if (!read) return read.error();
  if (!isIpcId(*read)) return invalid(kMessage);
  target = std::move(*read);
  return ok();
}

Status FieldDecoder::decode(std::uint16_t field, std::span<const std::uint8_t> value) {
  switch (field) {
    case kPath: {
      auto path = text(value, 1, kIpcMaxPathUnits, "ipc: bad path");
      if (!path) return path.error();
      if (c_.paths.size() >= rules_.maxPaths) return invalid("ipc: bad path");
      c_.paths.push_back(std::move(*path));
      return ok();
    }
    case kFormatKey: {
      auto key = text(value, 1, kIpcMaxFormatKeyUnits, "ipc: bad format key");
      if (!key) return key.error();
      c_.formatKey = std::move(*key);
      return ok();
    }
    case kLine: {
      auto line = u64(value, "ipc: bad number");
      if (!line) return line.error();
      if (*line == 0) return invalid("ipc: line numbers start at 1");
      c_.line = *line;
      return ok();
    }
    case kOffset: {
      auto offset = u64(value, "ipc: bad number");
      if (!offset) return offset.error();
      c_.offset = *offset;
      return ok();
    }
    case kSearchText:
    case kFilePattern:
    case kContentText: {
      auto read = text(value, 0, kMaxSearchUnits, "ipc: bad text field");
      if (!read) return read.error();
      auto& target = field == kSearchText    ? c_.searchText
                     : field == kFilePattern ? c_.filePattern
                                             : c_.contentText;
      target = std::move(*read);
      return ok();
    }
    case kLength: {
      auto length = u32(value, "ipc: bad length");
      if (!length) return length.error();
      c_.length = *length;
      return ok();
    }
    case kEventSource: {
      auto source = text(value, 1, kIpcMaxPathUnits, "ipc: bad event source");
      if (!source) return source.error();
      if (!passes(checks_.eventSource, *source)) return invalid("ipc: bad event source");
      c_.eventSource = std::move(*source);
      return ok();
    }
    case kEventHistory: {
      auto history = text(value, 1, kMaxEventHistoryUnits, "ipc: bad event history");
      if (!history) return history.error();
      if (!passes(checks_.eventHistory, *history)) return invalid("ipc: bad event history");
      c_.eventHistory = std::move(*history);
      return ok();
    }
    case kEventLevels: {
      auto levels = u32(value, "ipc: bad event levels");
      if (!levels) return levels.error();
      if (*levels < 1 || *levels > kMaxEventLevels) return invalid("ipc: bad event levels");
      c_.eventLevels = *levels;
      return ok();
    }
    case kEventProvider: {
      auto provider = text(value, 1, kMaxProviderUnits, "ipc: bad event provider");
      if (!provider) return provider.error();
      const bool bothQuotes =
          provider->find(u'\'') != std::u16string::npos && provider->find(u'"') != std::u16string::npos;
      if (bothQuotes || c_.eventProviders.size() >= kMaxProviders) return invalid("ipc: bad event provider");
      c_.eventProviders.push_back(std::move(*provider));
      return ok();
    }
    case kEventIds: {
      auto ids = text(value, 1, kMaxEventIdsUnits, "ipc: bad event IDs");
      if (!ids) return ids.error();
      if (!passes(checks_.eventIds, *ids)) return invalid("ipc: bad event IDs");
      c_.eventIds = std::move(*ids);
      return ok();
    }
    case kXPath: {
      auto xpath = text(value, 1, kMaxXPathUnits, "ipc: bad XPath");
      if (!xpath) return xpath.error();
      c_.xpath = std::move(*xpath);
      return ok();
    }
    case kInstanceId:
      return id(value, c_.instanceId);
    case kGroupId:
      return id(value, c_.groupId);
    case kNodeId:
      return id(value, c_.nodeId);
    case kWindowNumber: {
      auto number = u32(value, "ipc: bad number");
      if (!number) return number.error();
      if (*number < kMinWindowNumber || *number > kIpcMaxWindowNumber)
        return invalid("ipc: bad window number");
      c_.windowNumber = *number;
      return ok();
    }
    case kTitle: {
      auto title = text(value, 0, kIpcMaxTitleUnits, "ipc: bad title");
      if (!title) return title.error();
      c_.title = std::move(*title);
      return ok();
    }
    case kActiveSource: {
      auto active = u32(value, "ipc: bad number");
      if (!active) return active.error();
      if (*active >= kMaxActiveSource) return invalid("ipc: bad active source");
      c_.activeSource = *active;
      return ok();
    }
    case kWindowHandle: {
      auto handle = u64(value, "ipc: bad window");
      if (!handle) return handle.error();
      if (*handle == 0) return invalid("ipc: bad window");
      c_.windowHandle = *handle;
      return ok();
    }
    case kQueryName: {
      auto name = text(value, 1, kMaxQueryNameUnits, "ipc: bad query name");
      if (!name) return name.error();
      if (!isQueryName(*name)) return invalid("ipc: bad query name");
      c_.queryName = std::move(*name);
      return ok();
    }
    case kQueryArguments: {
      const std::size_t limit =
          c_.kind == IpcKind::ViewTransfer ? kMaxTransferArgumentBytes : kMaxQueryArgumentBytes;
      if (value.size() > limit || std::find(value.begin(), value.end(), 0) != value.end())
        return invalid("ipc: bad query arguments");
      c_.queryArguments.assign(reinterpret_cast<const char*>(value.data()), value.size());
      return ok();
    }
    default:
      return invalid("ipc: bad field header");
  }
}

// The rules that tie fields together, in the order the format lists them.
Status checkAcrossFields(const IpcCommand& c, const IpcKindRules& rules) {
  const auto has = [&](std::uint32_t flag) { return (c.flags & flag) != 0; };
  const IpcKind kind = c.kind;
  if (c.paths.size() < rules.minPaths) return invalid("ipc: command needs paths");
  if (has(IpcFlag::Paused) && has(IpcFlag::Follow)) return invalid("ipc: paused and follow are exclusive");
  if (has(IpcFlag::SplitRight) && has(IpcFlag::SplitBelow)) return invalid("ipc: two split directions");
  if (c.line && c.offset) return invalid("ipc: line and offset are exclusive");
  if (c.length && !c.offset) return invalid("ipc: length needs an offset");
  if (c.filePattern && c.contentText) return invalid("ipc: one folder search at a time");
  if (kind == IpcKind::OpenEventLog && c.eventSource.empty())
    return invalid("ipc: an event source is needed");
  if (c.xpath && (c.eventLevels || !c.eventProviders.empty() || c.eventIds))
    return invalid("ipc: an XPath query replaces levels, providers and IDs");
  const bool linked = kind == IpcKind::LinkedWindowReport || kind == IpcKind::LinkedWindowClosed;
  if (linked && c.instanceId.empty()) return invalid("ipc: a linked window id is needed");
  if (kind == IpcKind::LinkedWindowReport && (c.groupId.empty() || !c.windowNumber))
    return invalid("ipc: a linked window needs its group and number");
  if (c.activeSource && *c.activeSource >= std::max<std::size_t>(1, c.paths.size()))
    return invalid("ipc: the active source is not one of the sources");
  if (kind == IpcKind::ToolCall && c.queryName.empty()) return invalid("ipc: a query needs its name");
  if ((kind == IpcKind::ViewTransfer || kind == IpcKind::TransferQuestion) &&
      (c.instanceId.empty() || c.groupId.empty() || c.queryArguments.empty()))
    return invalid("ipc: a view transfer needs its window, group and descriptor");
  if (kind == IpcKind::ViewDrop && (c.instanceId.empty() || c.groupId.empty() || c.queryArguments.empty()))
    return invalid("ipc: a tab drop needs its window, group and place");
  if (kind == IpcKind::LinkedWindowList && (c.groupId.empty() || c.queryArguments.empty()))
    return invalid("ipc: the linked windows need their group and list");
  if (kind == IpcKind::SettingsNotice && c.groupId.empty())
    return invalid("ipc: a settings notice needs its group");
  return ok();
}

Status decodeFields(IpcReader& payload, std::span<const std::uint8_t> bytes, IpcCommand& command,
                    const IpcKindRules& rules, const IpcValueChecks& checks) {
  FieldDecoder decoder(command, rules, checks);
  std::uint32_t seen = 0;
  while (payload.remaining() > 0) {
    auto id = payload.readU16();
    auto reserved = id ? payload.readU16() : Result<std::uint16_t>(id.error());
    auto size = reserved ? payload.readU32() : Result<std::uint32_t>(reserved.error());
    if (!size || *reserved != 0 || *id < 1 || *id > kMaxFieldId) return invalid("ipc: bad field header");
    if (!rules.allowsField(*id)) return invalid("ipc: field not valid for this command");
    const bool repeats = *id == kPath || *id == kEventProvider;
    if (!repeats && (seen >> *id & 1u) != 0) return invalid("ipc: duplicate field");
    seen |= 1u << *id;
    if (*size > payload.remaining()) return invalid("ipc: field exceeds payload");
    const std::size_t start = bytes.size() - payload.remaining();
    if (Status decoded = decoder.decode(*id, bytes.subspan(start, *size)); !decoded) return decoded;
    (void)payload.readBytes(*size);
  }
  return ok();
}

}  // namespace

std::vector<std::uint8_t> encodeIpcCommand(const IpcCommand& command) {
  std::vector<std::uint8_t> payload;
  IpcWriter writer(payload);
  writer.putU32(command.flags);
  writer.putU8(command.encoding.value_or(kAbsent));
  writer.putU8(command.rotation.value_or(kAbsent));
  writer.putU16(0);
  writeFields(writer, command);
  std::vector<std::uint8_t> message;
  message.reserve(kIpcHeaderBytes + payload.size());
  writeHeader(message, command.kind, payload.size());
  message.insert(message.end(), payload.begin(), payload.end());
  return message;
}

Result<std::size_t> checkIpcHeader(std::span<const std::uint8_t> message) {
  if (message.size() < kIpcHeaderBytes) return invalid("ipc: short header");
  IpcReader reader(message.first(kIpcHeaderBytes), "ipc: short header");
  if (std::memcmp(message.data(), kMagic, sizeof kMagic) != 0) return invalid("ipc: bad header");
  (void)reader.readU32();
  const std::uint16_t version = *reader.readU16();
  (void)reader.readU16();
  const std::uint32_t payloadBytes = *reader.readU32();
  const std::uint32_t reserved = *reader.readU32();
  if (version != kFormatVersion || reserved != 0) return invalid("ipc: bad header");
  if (payloadBytes > kIpcMaxPayloadBytes) return invalid("ipc: payload too large");
  return kIpcHeaderBytes + payloadBytes;
}

Result<IpcCommand> decodeIpcCommand(std::span<const std::uint8_t> message, const IpcValueChecks& checks) {
  auto length = checkIpcHeader(message);
  if (!length) return length.error();
  if (message.size() != *length) return invalid("ipc: size mismatch");
  const std::uint16_t kind = static_cast<std::uint16_t>(message[6] | message[7] << 8);
  const auto rules = ipcKindRules(kind);
  if (!rules) return invalid("ipc: unknown command");

  const auto bytes = message.subspan(kIpcHeaderBytes);
  IpcReader payload(bytes, "ipc: short payload");
  IpcCommand command;
  command.kind = static_cast<IpcKind>(kind);
  auto flags = payload.readU32();
  auto encoding = payload.readU8();
  auto rotation = payload.readU8();
  auto reserved = payload.readU16();
  if (!flags || !encoding || !rotation || !reserved || *reserved != 0) return invalid("ipc: short payload");
  if ((*flags & ~rules->flags) != 0) return invalid("ipc: flags not valid for this command");
  command.flags = *flags;
  if (*encoding != kAbsent) {
    if (!rules->encoding || *encoding > kMaxEncoding) return invalid("ipc: bad encoding");
    command.encoding = *encoding;
  }
  if (*rotation != kAbsent) {
    if (!rules->rotation || *rotation > kMaxRotation) return invalid("ipc: bad rotation policy");
    command.rotation = *rotation;
  }
  if (Status fields = decodeFields(payload, bytes, command, *rules, checks); !fields) return fields.error();
  if (Status across = checkAcrossFields(command, *rules); !across) return across.error();
  return command;
}

std::vector<std::uint8_t> encodeIpcStatusReply(std::uint32_t status) {
  std::vector<std::uint8_t> reply;
  IpcWriter(reply).putU32(status);
  return reply;
}

std::uint32_t ipcNotSavedStatus(std::uint32_t errorCode) {
  // An errno that does not fit above the low byte is told as none.
  return kIpcStatusNotSaved | ((errorCode <= 0xFF'FFFFu ? errorCode : 0) << 8);
}

std::vector<std::uint8_t> encodeIpcQueryReply(IpcReplyStatus status, std::string_view text) {
  if (status != IpcReplyStatus::Answered) text = {};
  std::vector<std::uint8_t> reply;
  reply.reserve(8 + text.size());
  IpcWriter writer(reply);
  writer.putU32(static_cast<std::uint32_t>(status));
  writer.putU32(static_cast<std::uint32_t>(text.size()));
  reply.insert(reply.end(), text.begin(), text.end());
  return reply;
}

Result<IpcQueryReply> parseIpcQueryReply(std::span<const std::uint8_t> reply) {
  constexpr const char* kBadReply = "ipc: bad query reply";
  IpcReader reader(reply, kBadReply);
  auto status = reader.readU32();
  auto size = status ? reader.readU32() : Result<std::uint32_t>(status.error());
  if (!size || *size > kIpcMaxAnswerBytes || *size != reader.remaining()) return invalid(kBadReply);
  IpcQueryReply parsed;
  parsed.status = static_cast<IpcReplyStatus>(*status);
  parsed.text = *reader.readBytes(*size);
  return parsed;
}

}  // namespace qv
