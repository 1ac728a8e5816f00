// Reading the container: every length and member is checked before anything is trusted.

#include <zstd.h>

#include <algorithm>

#include "core/base/Format.h"
#include "core/ids/Sha256.h"
#include "core/json/FieldFaults.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonParser.h"
#include "core/knowledge/KnowledgePack.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

// 4 magic bytes, four 32-bit numbers (format at 4, header length at 8, compressed index length at
// 12, plain index length at 16) and the 32-byte index digest at 20: 4 + 16 + 32 = 52.
constexpr std::size_t kFixedHeader = 52;
constexpr std::uint64_t kMaxHeader = 65'536;
constexpr std::uint64_t kMaxIndex = 4'194'304;
constexpr std::uint64_t kMaxTopic = 1'048'576;
constexpr std::uint64_t kMaxFrame = 8'388'608;

// Reads the low byte first, matching appendU32 in the writer. It checks no bounds itself, so the
// caller must have made sure that at + 3 lies inside the span.
std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

Error invalid(const char* context) {
  return makeError(ErrorKind::InvalidData, context);
}

}  // namespace

// Turns one index element into a topic. The && chain stops at the first member that fails, and the
// refusal is then returned instead of a half-filled topic. The members read with a closing true
// are the ones writeTopic always writes; the others are left out by the writer when empty or
// false.
Checked<KnowledgeTopic> KnowledgePack::readTopicHeader(const JsonNode& node) {
  static constexpr std::u16string_view kMembers[] = {
      u"id",      u"title",    u"audience",       u"kind",  u"source",  u"since",     u"until",
      u"edition", u"keywords", u"capabilities",   u"tools", u"formats", u"resources", u"featured",
      u"hidden",  u"offset",   u"compressedSize", u"size",  u"sha256"};
  json::FieldFaults faults;
  KnowledgeTopic topic;
  const bool read = faults.pass(json::checkObjectMembers(node, kMembers, u"knowledge topic")) &&
                    faults.read(topic.id, requireJsonText(node, u"id", true)) &&
                    faults.read(topic.title, requireJsonText(node, u"title", true)) &&
                    faults.read(topic.audience, requireJsonText(node, u"audience", true)) &&
                    faults.read(topic.kind, requireJsonText(node, u"kind", true)) &&
                    faults.read(topic.source, requireJsonText(node, u"source")) &&
                    faults.read(topic.since, requireJsonText(node, u"since")) &&
                    faults.read(topic.until, requireJsonText(node, u"until")) &&
                    faults.read(topic.edition, requireJsonText(node, u"edition")) &&
                    faults.read(topic.keywords, readJsonTextListField(node, u"keywords", 256)) &&
                    faults.read(topic.capabilities, readJsonTextListField(node, u"capabilities", 64)) &&
                    faults.read(topic.tools, readJsonTextListField(node, u"tools", 128)) &&
                    faults.read(topic.formats, readJsonTextListField(node, u"formats", 64)) &&
                    faults.read(topic.resources, readJsonTextListField(node, u"resources", 16)) &&
                    faults.read(topic.featured, readJsonBoolField(node, u"featured")) &&
                    faults.read(topic.hidden, readJsonBoolField(node, u"hidden")) &&
                    faults.read(topic.offset, readJsonIntegerField(node, u"offset", true)) &&
                    faults.read(topic.compressedSize, readJsonIntegerField(node, u"compressedSize", true)) &&
                    faults.read(topic.size, readJsonIntegerField(node, u"size", true)) &&
                    faults.read(topic.sha256, requireJsonText(node, u"sha256", true));
  if (!read) return faults.refusal();
  return topic;
}

Result<std::string> KnowledgePack::decompressFrame(std::span<const std::uint8_t> frame,
                                                   std::uint64_t expectedSize) {
  // The expected size comes from the container, so it is capped before it decides how much memory
  // the string below allocates.
  if (expectedSize > kMaxFrame) return makeError(ErrorKind::LimitExceeded, "knowledge frame too large");
  // The frame states its own content size. A frame without one, or one that disagrees with the
  // index, is refused before anything is decompressed.
  const unsigned long long recorded = ZSTD_getFrameContentSize(frame.data(), frame.size());
  if (recorded == ZSTD_CONTENTSIZE_UNKNOWN || recorded == ZSTD_CONTENTSIZE_ERROR || recorded != expectedSize)
    return invalid("knowledge frame size");
  std::string text(static_cast<std::size_t>(expectedSize), '\0');
  const std::size_t made = ZSTD_decompress(text.data(), text.size(), frame.data(), frame.size());
  // zstd returns either a byte count or an error code in the same value, so the error test is
  // needed as well as the comparison. A shorter result would leave zero bytes at the end of the
  // text.
  if (ZSTD_isError(made) || made != expectedSize) return invalid("knowledge frame");
  return text;
}

// Works from the outside in: fixed header, lengths, index digest, JSON header, then every topic's
// bounds. The result keeps spans into the caller's bytes and copies no frame, and the topic texts
// themselves are not decompressed here but in readTopic.
Result<KnowledgePackFile> readKnowledgePack(std::span<const std::uint8_t> bytes) {
  // The length test must come first, because every fixed offset read below, up to byte 51, relies
  // on it.
  if (bytes.size() < kFixedHeader || bytes[0] != 'Q' || bytes[1] != 'V' || bytes[2] != 'K' || bytes[3] != 'P')
    return invalid("knowledge pack magic");
  if (readU32(bytes, 4) != 1) return makeError(ErrorKind::Unsupported, "knowledge pack format");
  // The lengths are widened to 64 bits, so the sum checked below cannot wrap around.
  const std::uint64_t headerLength = readU32(bytes, 8);
  const std::uint64_t indexCompressed = readU32(bytes, 12);
  const std::uint64_t indexLength = readU32(bytes, 16);
  if (headerLength > kMaxHeader || indexLength > kMaxIndex || indexCompressed > kMaxIndex ||
      kFixedHeader + headerLength + indexCompressed > bytes.size())
    return invalid("knowledge pack sizes");
  KnowledgePackFile file;
  file.bytes = bytes;
  file.indexCompressedBytes = indexCompressed;
  // The three parts follow the fixed header without gaps. With a header of 200 bytes and an index
  // frame of 900, the header starts at 52, the index frame at 252 and the topic area at 1152.
  const auto header = bytes.subspan(kFixedHeader, headerLength);
  const auto indexFrame = bytes.subspan(kFixedHeader + headerLength, indexCompressed);
  file.topicArea = bytes.subspan(kFixedHeader + headerLength + indexCompressed);

  auto index = KnowledgePack::decompressFrame(indexFrame, indexLength);
  if (!index) return index.error();
  // The digest covers the decompressed index, and it is compared before the index is parsed, so a
  // changed index never reaches the JSON reader.
  auto digest = sha256Of({reinterpret_cast<const std::uint8_t*>(index->data()), index->size()});
  if (!digest || !std::equal(digest->begin(), digest->end(), bytes.begin() + 20))
    return invalid("knowledge index hash");

  const JsonParseResult headerJson = parseJson(
      utf8ToUtf16({reinterpret_cast<const char*>(header.data()), header.size()}), {1'048'576, 128, 100'000});
  static constexpr std::u16string_view kHeaderMembers[] = {u"formatVersion", u"docSchema", u"productVersion",
                                                           u"commit",        u"rawBytes",  u"compressedBytes",
                                                           u"topics"};
  // Besides passing the member check, the header must have exactly as many members as the list
  // names.
  if (!headerJson.node || !json::checkObjectMembers(*headerJson.node, kHeaderMembers, u"knowledge header") ||
      headerJson.node->children.size() != std::size(kHeaderMembers))
    return invalid("knowledge header");
  std::uint64_t formatVersion = 0;
  std::uint64_t docSchema = 0;
  const JsonNode& h = *headerJson.node;
  json::FieldFaults faults;
  // Both version numbers are read as 64 bits and bounded before they are narrowed. Without the
  // bound, 4294967297 would become 1 and pass the format check below.
  if (!faults.read(formatVersion, readJsonIntegerField(h, u"formatVersion", true)) ||
      !faults.read(docSchema, readJsonIntegerField(h, u"docSchema", true)) ||
      !faults.read(file.productVersion, requireJsonText(h, u"productVersion", true)) ||
      !faults.read(file.commit, requireJsonText(h, u"commit", true)) ||
      !faults.read(file.rawBytes, readJsonIntegerField(h, u"rawBytes", true)) ||
      !faults.read(file.compressedBytes, readJsonIntegerField(h, u"compressedBytes", true)) ||
      !faults.read(file.topicCount, readJsonIntegerField(h, u"topics", true)) || formatVersion > UINT32_MAX ||
      docSchema > UINT32_MAX)
    return invalid("knowledge header");
  file.formatVersion = static_cast<std::uint32_t>(formatVersion);
  file.docSchema = static_cast<std::uint32_t>(docSchema);
  if (file.formatVersion != 1) return invalid("knowledge header format");

  const JsonParseResult indexJson = parseJson(utf8ToUtf16(*index), {4'194'304, 128, 400'000});
  if (!indexJson.node || indexJson.node->kind != JsonKind::Array) return invalid("knowledge index");
  file.topics.reserve(indexJson.node->children.size());
  for (const JsonNode& element : indexJson.node->children) {
    auto read = KnowledgePack::readTopicHeader(element);
    if (!read) return invalid("knowledge index topic");
    KnowledgeTopic topic = std::move(*read);
    // The size is compared with what remains after the offset, since offset + compressedSize could
    // wrap around. In an area of 1000 bytes, offset 900 allows a compressedSize of 100 but not
    // 101. readTopic cuts its span without checking again and depends on this.
    if (topic.offset > file.topicArea.size() || topic.compressedSize > file.topicArea.size() - topic.offset ||
        topic.size > kMaxTopic)
      return invalid("knowledge topic bounds");
    file.topics.push_back(std::move(topic));
  }
  // The header and the index each state how many topics there are, and the two must agree.
  if (file.topics.size() != file.topicCount) return invalid("knowledge topic count");
  return file;
}

// The topic must come from this pack's own index, because its offset only has meaning inside this
// topicArea. The digest is compared as text, so the index must spell it exactly as sha256Hex does.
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
