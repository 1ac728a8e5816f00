// The registry: the pack checked against the running build, its catalogue and the generated topics.

#include "core/knowledge/KnowledgePack.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"

namespace qv {

// The whole `tools/` prefix is reserved, not just the names of existing tools, because those pages
// follow the tool table of the running build.
bool KnowledgePack::isReservedId(std::u16string_view id) {
  if (id.starts_with(u"tools/")) return true;
  return std::find(std::begin(kGeneratedKnowledgeTopics), std::end(kGeneratedKnowledgeTopics), id) !=
         std::end(kGeneratedKnowledgeTopics);
}

// Reports the first problem found: empty ids, then reserved ones, then repeats.
Checked<void> KnowledgePack::checkTopicIds(const std::vector<std::u16string>& ids) {
  for (const auto& id : ids) {
    if (id.empty()) return Refusal{u"a topic has no id"};
  }
  for (const auto& id : ids) {
    if (isReservedId(id))
      return Refusal{
          u"the topic id " + id +
          u" is one Varnek generates from its registries (core/KnowledgePack kGeneratedKnowledgeTopics, "
          u"tools/*) - a pack never carries it; choose another id"};
  }
  // Sorting a copy puts equal ids side by side: `b`, `a`, `b` becomes `a`, `b`, `b`, and `b` is
  // reported.
  std::vector<std::u16string> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  const auto repeat = std::adjacent_find(sorted.begin(), sorted.end());
  if (repeat != sorted.end())
    return Refusal{u"two topics have the id " + *repeat + u" (rename a heading or the manifest id)"};
  return {};
}

// All refusals come before the pack object is made, so a caller never gets a partly filled one.
// Each refusal puts a sentence in `status`, and success clears it.
Result<std::shared_ptr<const KnowledgePack>> KnowledgePack::load(std::span<const std::uint8_t> bytes,
                                                                 const KnowledgeBuildFacts& build,
                                                                 std::u16string& status) {
  auto file = readKnowledgePack(bytes);
  if (!file) {
    status = u"The knowledge pack in this Varnek is damaged.";
    return file.error();
  }
  // Version and commit both have to match, so another commit of the same version is refused too.
  if (file->productVersion != build.productVersion || file->commit != build.commit) {
    status = format(u"The knowledge pack describes Varnek {} ({}), this is {} ({}) - it is not served.",
                    file->productVersion, file->commit, build.productVersion, build.commit);
    return makeError(ErrorKind::FileChanged, "knowledge version");
  }
  std::vector<std::u16string> ids;
  ids.reserve(file->topics.size());
  for (const auto& topic : file->topics) ids.push_back(topic.id);
  if (const Checked<void> unique = checkTopicIds(ids); !unique) {
    status = u"The knowledge pack in this Varnek is damaged: " + unique.problem() + u".";
    return makeError(ErrorKind::InvalidData, "knowledge topic id");
  }
  auto pack = std::make_shared<KnowledgePack>();
  pack->file_ = std::move(*file);
  pack->build_ = build;
  // Read before the generated topics are added, because their capabilities and texts draw on the
  // policy. A policy that is missing or does not parse is no error; the pack loads without it.
  if (const KnowledgeTopic* policy = pack->findPackedTopic(u"data/tool-policy")) {
    if (auto text = pack->readTopic(*policy)) {
      JsonParseResult parsed = parseJson(utf8ToUtf16(*text), {4'194'304, 128, 100'000});
      if (parsed.node) pack->toolPolicy_ = std::move(*parsed.node);
    }
  }
  for (const auto& topic : pack->file_.topics) {
    // Hidden topics stay in `file_`, where `findPackedTopic` reaches them, but `findEntry` does
    // not see them.
    if (topic.hidden) continue;
    KnowledgeEntry entry;
    // Copies just the `KnowledgeTopic` part; the fields an entry adds keep their initial values.
    static_cast<KnowledgeTopic&>(entry) = topic;
    pack->catalogue_.push_back(std::move(entry));
  }
  // Has to follow the loop above, since it takes what is in the catalogue so far as the packed
  // topics.
  pack->addGeneratedTopics();
  status.clear();
  return std::shared_ptr<const KnowledgePack>(std::move(pack));
}

// The pointer leads into `catalogue_`, so adding an entry may invalidate it.
const KnowledgeEntry* KnowledgePack::findEntry(std::u16string_view id) const {
  for (const auto& entry : catalogue_) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

const KnowledgeTopic* KnowledgePack::findPackedTopic(std::u16string_view id) const {
  for (const auto& topic : file_.topics) {
    if (topic.id == id) return &topic;
  }
  return nullptr;
}

Result<std::string> KnowledgePack::topicText(const KnowledgeEntry& entry) const {
  if (entry.generated) return generatedText(entry);
  return readTopic(entry);
}

// Counts two lists that differ. A pack of 10 topics with 1 hidden, plus 5 generated, gives 14
// topics, 9 packed, 10 pack entries and 1 data entry.
KnowledgeCounts KnowledgePack::counts() const {
  KnowledgeCounts counts;
  for (const auto& entry : catalogue_) {
    ++counts.topics;
    if (entry.generated) {
      ++counts.generated;
    } else {
      ++counts.packed;
      // Any audience other than `ai` counts as for people. Generated entries are `ai` too but were
      // counted above.
      ++(entry.audience == u"ai" ? counts.packedForAgents : counts.packedForPeople);
    }
    counts.textBytes += entry.size;
  }
  for (const auto& topic : file_.topics) {
    ++counts.packEntries;
    if (topic.hidden) ++counts.dataEntries;
  }
  counts.packTextBytes = file_.rawBytes;
  counts.compressedBytes = file_.compressedBytes;
  return counts;
}

}  // namespace qv
