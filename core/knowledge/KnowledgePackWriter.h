#pragma once
// Making a knowledge pack from topic texts: the build makes the one the executable carries with it.

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "core/knowledge/KnowledgeTopic.h"

namespace qv {

struct KnowledgePackSource {
  KnowledgeTopic topic;  // offset, compressedSize, size and sha256 are filled by the writer
  std::string text;      // UTF-8
};

struct KnowledgePackHeader {
  std::u16string productVersion;
  std::u16string commit;
  std::uint32_t docSchema = 1;
};

// The container's bytes, topics in the given order with their frames one after the other.
Result<std::string> writeKnowledgePack(const KnowledgePackHeader& header,
                                       const std::vector<KnowledgePackSource>& topics);

}  // namespace qv
