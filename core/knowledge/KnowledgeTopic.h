#pragma once
// One topic of the knowledge pack's index, one entry of the catalogue, and the facts of the running
// build the registry is checked against and generates its topics from.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct KnowledgeTopic {
  std::u16string id;
  std::u16string title;
  std::u16string audience;  // "ai", "both" or "human"; any text is kept
  std::u16string kind;      // "concept", "workflow", "reference", "help" or "data"; any text is kept
  std::u16string source;
  std::u16string since;
  std::u16string until;
  std::u16string edition;
  std::vector<std::u16string> keywords;
  std::vector<std::u16string> capabilities;
  std::vector<std::u16string> tools;
  std::vector<std::u16string> formats;
  std::vector<std::u16string> resources;
  bool featured = false;
  bool hidden = false;
  std::uint64_t offset = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::u16string sha256;  // 64 lower-case hex digits of the decompressed text
};

struct KnowledgeEntry : KnowledgeTopic {
  bool generated = false;
  std::vector<std::u16string> related;  // generated tool pages only, at most 10

  // The relevance of this entry for the query's terms; 0 when none of them matches.
  std::int32_t matchScore(const std::vector<std::u16string>& terms, std::u16string_view loweredQuery) const;
};

// The pack as read: views into bytes that outlive it (the executable's own image).
struct KnowledgePackFile {
  std::span<const std::uint8_t> bytes;
  std::span<const std::uint8_t> topicArea;
  std::uint32_t formatVersion = 0;
  std::uint32_t docSchema = 0;
  std::u16string productVersion;
  std::u16string commit;
  std::uint64_t rawBytes = 0;
  std::uint64_t compressedBytes = 0;
  std::uint64_t topicCount = 0;
  std::vector<KnowledgeTopic> topics;
  std::uint64_t indexCompressedBytes = 0;
};

// One MCP tool as the generated pages describe it (the tool table lives above this library).
struct KnowledgeToolFacts {
  std::u16string name;
  std::u16string title;
  std::u16string description;
  std::string inputSchema;  // JSON text, UTF-8
  bool writes = false;
  bool additive = false;
};

// One row of the archive format table.
struct KnowledgeArchiveFormat {
  std::u16string key, name, suffixes, tier;
  bool container = false;
  bool detect = false, list = false, open = false, search = false, aggregate = false, evidence = false,
       mcp = false, history = false, explorer = false;
  std::u16string since;  // empty: "-"
  std::u16string limits;
};

// The running build and its tables, handed in by whoever loads the registry.
struct KnowledgeBuildFacts {
  std::u16string productVersion;
  std::u16string commit;
  std::u16string configuration;
  std::u16string architecture;
  std::vector<KnowledgeToolFacts> tools;
  std::vector<KnowledgeArchiveFormat> formats;
};

}  // namespace qv
