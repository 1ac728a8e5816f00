#pragma once
// The knowledge pack: the program's own documentation, carried inside the executable as one container
// (a JSON header, a zstd-compressed JSON index, one zstd frame per topic, SHA-256 digests of the index
// and of every topic), and the registry that serves it together with the topics the program generates
// from its own tables. A registry is built completely, then never changed.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "core/base/Result.h"
#include "core/json/JsonNode.h"
#include "core/knowledge/KnowledgeTopic.h"

namespace qv {

// The ids of the generated topics besides "tools/*"; a pack never carries them.
inline constexpr std::u16string_view kGeneratedKnowledgeTopics[] = {
    u"product/version", u"compatibility/archive-formats", u"permissions/consents", u"errors/categories"};

struct KnowledgeCounts {
  std::uint64_t topics = 0;
  std::uint64_t packed = 0;
  std::uint64_t packedForPeople = 0;
  std::uint64_t packedForAgents = 0;
  std::uint64_t generated = 0;
  std::uint64_t dataEntries = 0;
  std::uint64_t packEntries = 0;
  std::uint64_t textBytes = 0;
  std::uint64_t packTextBytes = 0;
  std::uint64_t compressedBytes = 0;
};

struct KnowledgeQuery {
  std::u16string query, capability, tool, format, audience, kind;
  bool all = false;
};

struct KnowledgeMatch {
  const KnowledgeEntry* entry = nullptr;
  std::int32_t score = 0;
};

struct KnowledgeCheck {
  KnowledgeCounts counts;
  std::uint64_t read = 0;
  std::vector<std::u16string> problems;  // in the order found, at most 200
};

Result<KnowledgePackFile> readKnowledgePack(std::span<const std::uint8_t> bytes);

class KnowledgePack {
 public:
  static Result<std::shared_ptr<const KnowledgePack>> load(std::span<const std::uint8_t> bytes,
                                                           const KnowledgeBuildFacts& build,
                                                           std::u16string& status);

  static Checked<KnowledgeTopic> readTopicHeader(const JsonNode& node);
  static Result<std::string> decompressFrame(std::span<const std::uint8_t> frame, std::uint64_t expectedSize);
  static Checked<void> checkTopicIds(const std::vector<std::u16string>& ids);
  static bool isReservedId(std::u16string_view id);

  // The text of a pack topic, decompressed and checked against its digest on every call.
  Result<std::string> readTopic(const KnowledgeTopic& topic) const;
  const KnowledgeEntry* findEntry(std::u16string_view id) const;
  const KnowledgeTopic* findPackedTopic(std::u16string_view id) const;
  // A generated entry's text made again from the tables, else readTopic.
  Result<std::string> topicText(const KnowledgeEntry& entry) const;
  // Empty for an id it does not know and for a tool page of a tool the table lacks.
  std::string generatedText(const KnowledgeEntry& entry) const;

  std::vector<KnowledgeMatch> search(const KnowledgeQuery& query) const;
  KnowledgeCounts counts() const;
  KnowledgeCheck verify() const;

  const KnowledgePackFile& file() const { return file_; }
  const KnowledgeBuildFacts& build() const { return build_; }
  const std::vector<KnowledgeEntry>& catalogue() const { return catalogue_; }
  // The parsed "data/tool-policy"; null when missing or unreadable.
  const JsonNode* toolPolicy() const { return toolPolicy_ ? &*toolPolicy_ : nullptr; }

 private:
  void addGeneratedTopic(std::u16string id, std::u16string title, std::u16string kind, bool featured,
                         std::vector<std::u16string> keywords, std::vector<std::u16string> tools,
                         std::vector<std::u16string> capabilities, std::vector<std::u16string> formats);
  void addGeneratedTopics();
  std::vector<std::u16string> toolCapabilities(std::u16string_view tool) const;

  KnowledgePackFile file_;
  KnowledgeBuildFacts build_;
  std::vector<KnowledgeEntry> catalogue_;
  std::optional<JsonNode> toolPolicy_;
};

// Splits text into at most 16 lower-case terms of two characters or more.
std::vector<std::u16string> splitSearchTerms(std::u16string_view text);
bool containsText(const std::vector<std::u16string>& list, std::u16string_view text);

// major, minor, patch, channel (1 "-rc.", 2 "-dev", 3 release) and the candidate number.
std::optional<std::array<std::uint32_t, 5>> parseProductVersion(std::u16string_view text);
// -1, 0 or 1; nothing when either is not a valid version.
std::optional<int> compareProductVersions(std::u16string_view a, std::u16string_view b);

}  // namespace qv
