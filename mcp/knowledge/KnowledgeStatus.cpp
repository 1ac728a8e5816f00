/*
 * Writes the pack's identity and counts through the JSON writer; the member order is the order of
 * the calls.
 */
#include "mcp/knowledge/KnowledgeStatus.h"

namespace qv {

// Opens and closes no object itself, so the counts can join members the caller has already
// written.
void writeKnowledgeCounts(mcp::JsonOut& out, const KnowledgeCounts& counts) {
  out.numberMember("topicCount", counts.topics).numberMember("packedTopics", counts.packed);
  out.numberMember("generatedTopics", counts.generated).numberMember("dataEntries", counts.dataEntries);
  out.numberMember("packEntries", counts.packEntries).numberMember("textBytes", counts.textBytes);
  out.numberMember("packTextBytes", counts.packTextBytes)
      .numberMember("compressedBytes", counts.compressedBytes);
}

void writeKnowledgeStatus(mcp::JsonOut& out, const KnowledgePack& pack) {
  // Taken once, so "topics" here and "topicCount" from writeKnowledgeCounts show the same number.
  const KnowledgeCounts counts = pack.counts();
  out.key("knowledge").beginObject();
  out.member("productVersion", pack.file().productVersion).member("commit", pack.file().commit);
  out.boolMember("matchesRunningBuild", true).numberMember("packFormat", pack.file().formatVersion);
  out.numberMember("docSchema", pack.file().docSchema).numberMember("topics", counts.topics);
  writeKnowledgeCounts(out, counts);
  out.boolMember("offline", true).endObject();
}

}  // namespace qv
