// Reading the container: every length and member is checked before anything is trusted.

#include <zstd.h>

#include <algorithm>

#include "core/base/Format.h"
#include "core/ids/Sha256.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonParser.h"
#include "core/knowledge/KnowledgePack.h"
#include "core/text/Utf.h"

namespace qv {

namespace {

constexpr std::size_t kFixedHeader = 52;
constexpr std::uint64_t kMaxHeader = 65'536;
constexpr std::uint64_t kMaxIndex = 4'194'304;
constexpr std::uint64_t kMaxTopic = 1'048'576;
constexpr std::uint64_t kMaxFrame = 8'388'608;

std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

bool failWith(std::u16string& message, std::u16string text) {
  if (message.empty()) message = std::move(text);
  return false;
}

bool readText(const JsonNode& node, std::u16string_view name, std::u16string& value, bool required,
              std::u16string& message) {
  const JsonNode* member = JsonNode::member(node, name);
  if (member == nullptr) return !required || failWith(message, format(u"\"{}\" is required", name));
  if (member->kind != JsonKind::String) return failWith(message, format(u"\"{}\" must be text", name));
  value = member->text;
  return true;
}

bool readList(const JsonNode& node, std::u16string_view name, std::vector<std::u16string>& values,
              std::size_t maxCount, std::u16string& message) {
  const JsonNode* member = JsonNode::member(node, name);
  if (member == nullptr) return true;
  if (member->kind != JsonKind::Array || member->children.size() > maxCount)
    return failWith(message, format(u"\"{}\" must be a list of at most {} texts", name, maxCount));
  for (const JsonNode& element : member->children) {
    if (element.kind != JsonKind::String) return failWith(message, format(u"\"{}\": a text expected", name));
    values.push_back(element.text);
  }
  return true;
}

bool readFlag(const JsonNode& node, std::u16string_view name, bool& value, std::u16string& message) {
  const JsonNode* member = JsonNode::member(node, name);
  if (member == nullptr) return true;
  if (member->kind != JsonKind::Boolean)
    return failWith(message, format(u"\"{}\" must be true or false", name));
  value = member->text == u"true";
  return true;
}

bool readWhole(const JsonNode& node, std::u16string_view name, std::uint64_t& value,
               std::u16string& message) {
  const JsonNode* member = JsonNode::member(node, name);
  if (member == nullptr) return failWith(message, format(u"\"{}\" is required", name));
  if (member->kind != JsonKind::Number || member->text.empty() || member->text.size() > 20 ||
      !std::all_of(member->text.begin(), member->text.end(),
                   [](char16_t c) { return c >= u'0' && c <= u'9'; }))
    return failWith(message, format(u"\"{}\" must be a whole number", name));
  const auto parsed = parseWholeNumberText(member->text, UINT64_MAX);
  if (!parsed) return failWith(message, format(u"\"{}\" is too large", name));
  value = *parsed;
  return true;
}

Error invalid(const char* context) {
  return makeError(ErrorKind::InvalidData, context);
}

}  // namespace

bool KnowledgePack::readTopicHeader(const JsonNode& node, KnowledgeTopic& topic, std::u16string& message) {
  static constexpr std::u16string_view kMembers[] = {
      u"id",      u"title",    u"audience",       u"kind",  u"source",  u"since",     u"until",
      u"edition", u"keywords", u"capabilities",   u"tools", u"formats", u"resources", u"featured",
      u"hidden",  u"offset",   u"compressedSize", u"size",  u"sha256"};
  if (!json::checkMembers(node, kMembers, u"knowledge topic", message)) return false;
  return readText(node, u"id", topic.id, true, message) &&
         readText(node, u"title", topic.title, true, message) &&
         readText(node, u"audience", topic.audience, true, message) &&
         readText(node, u"kind", topic.kind, true, message) &&
         readText(node, u"source", topic.source, false, message) &&
         readText(node, u"since", topic.since, false, message) &&
         readText(node, u"until", topic.until, false, message) &&
         readText(node, u"edition", topic.edition, false, message) &&
         readList(node, u"keywords", topic.keywords, 256, message) &&
         readList(node, u"capabilities", topic.capabilities, 64, message) &&
         readList(node, u"tools", topic.tools, 128, message) &&
         readList(node, u"formats", topic.formats, 64, message) &&
         readList(node, u"resources", topic.resources, 16, message) &&
         readFlag(node, u"featured", topic.featured, message) &&
         readFlag(node, u"hidden", topic.hidden, message) &&
         readWhole(node, u"offset", topic.offset, message) &&
         readWhole(node, u"compressedSize", topic.compressedSize, message) &&
         readWhole(node, u"size", topic.size, message) &&
         readText(node, u"sha256", topic.sha256, true, message);
}

Result<std::string> KnowledgePack::decompressFrame(std::span<const std::uint8_t> frame,
                                                   std::uint64_t expectedSize) {
  if (expectedSize > kMaxFrame) return makeError(ErrorKind::LimitExceeded, "knowledge frame too large");
  const unsigned long long recorded = ZSTD_getFrameContentSize(frame.data(), frame.size());
  if (recorded == ZSTD_CONTENTSIZE_UNKNOWN || recorded == ZSTD_CONTENTSIZE_ERROR || recorded != expectedSize)
    return invalid("knowledge frame size");
  std::string text(static_cast<std::size_t>(expectedSize), '\0');
  const std::size_t made = ZSTD_decompress(text.data(), text.size(), frame.data(), frame.size());
  if (ZSTD_isError(made) || made != expectedSize) return invalid("knowledge frame");
  return text;
}

Result<KnowledgePackFile> readKnowledgePack(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kFixedHeader || bytes[0] != 'Q' || bytes[1] != 'V' || bytes[2] != 'K' || bytes[3] != 'P')
    return invalid("knowledge pack magic");
  if (readU32(bytes, 4) != 1) return makeError(ErrorKind::Unsupported, "knowledge pack format");
  const std::uint64_t headerLength = readU32(bytes, 8);
  const std::uint64_t indexCompressed = readU32(bytes, 12);
  const std::uint64_t indexLength = readU32(bytes, 16);
  if (headerLength > kMaxHeader || indexLength > kMaxIndex || indexCompressed > kMaxIndex ||
      kFixedHeader + headerLength + indexCompressed > bytes.size())
    return invalid("knowledge pack sizes");
  KnowledgePackFile file;
  file.bytes = bytes;
  file.indexCompressedBytes = indexCompressed;
  const auto header = bytes.subspan(kFixedHeader, headerLength);
  const auto indexFrame = bytes.subspan(kFixedHeader + headerLength, indexCompressed);
  file.topicArea = bytes.subspan(kFixedHeader + headerLength + indexCompressed);

  auto index = KnowledgePack::decompressFrame(indexFrame, indexLength);
  if (!index) return index.error();
  auto digest = sha256Of({reinterpret_cast<const std::uint8_t*>(index->data()), index->size()});
  if (!digest || !std::equal(digest->begin(), digest->end(), bytes.begin() + 20))
    return invalid("knowledge index hash");

  const JsonParseResult headerJson = parseJson(
      utf8ToUtf16({reinterpret_cast<const char*>(header.data()), header.size()}), {1'048'576, 128, 100'000});
  static constexpr std::u16string_view kHeaderMembers[] = {u"formatVersion", u"docSchema", u"productVersion",
                                                           u"commit",        u"rawBytes",  u"compressedBytes",
                                                           u"topics"};
  std::u16string message;
  if (!headerJson.node ||
      !json::checkMembers(*headerJson.node, kHeaderMembers, u"knowledge header", message) ||
      headerJson.node->children.size() != std::size(kHeaderMembers))
    return invalid("knowledge header");
  std::uint64_t formatVersion = 0;
  std::uint64_t docSchema = 0;
  const JsonNode& h = *headerJson.node;
  if (!readWhole(h, u"formatVersion", formatVersion, message) ||
      !readWhole(h, u"docSchema", docSchema, message) ||
      !readText(h, u"productVersion", file.productVersion, true, message) ||
      !readText(h, u"commit", file.commit, true, message) ||
      !readWhole(h, u"rawBytes", file.rawBytes, message) ||
      !readWhole(h, u"compressedBytes", file.compressedBytes, message) ||
      !readWhole(h, u"topics", file.topicCount, message) || formatVersion > UINT32_MAX ||
      docSchema > UINT32_MAX)
    return invalid("knowledge header");
  file.formatVersion = static_cast<std::uint32_t>(formatVersion);
  file.docSchema = static_cast<std::uint32_t>(docSchema);
  if (file.formatVersion != 1) return invalid("knowledge header format");

  const JsonParseResult indexJson = parseJson(utf8ToUtf16(*index), {4'194'304, 128, 400'000});
  if (!indexJson.node || indexJson.node->kind != JsonKind::Array) return invalid("knowledge index");
  file.topics.reserve(indexJson.node->children.size());
  for (const JsonNode& element : indexJson.node->children) {
    KnowledgeTopic topic;
    std::u16string elementMessage;
    if (!KnowledgePack::readTopicHeader(element, topic, elementMessage))
      return invalid("knowledge index topic");
    if (topic.offset > file.topicArea.size() || topic.compressedSize > file.topicArea.size() - topic.offset ||
        topic.size > kMaxTopic)
      return invalid("knowledge topic bounds");
    file.topics.push_back(std::move(topic));
  }
  if (file.topics.size() != file.topicCount) return invalid("knowledge topic count");
  return file;
}

Result<std::string> KnowledgePack::readTopic(const KnowledgeTopic& topic) const {
  const auto frame = file_.topicArea.subspan(static_cast<std::size_t>(topic.offset),
                                             static_cast<std::size_t>(topic.compressedSize));
  auto text = decompressFrame(frame, topic.size);
  if (!text) return text.error();
  if (sha256Hex({reinterpret_cast<const std::uint8_t*>(text->data()), text->size()}) != topic.sha256)
    return invalid("knowledge topic hash");
  return text;
}

}  // namespace qv
