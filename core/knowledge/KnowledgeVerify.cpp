// The full check of the knowledge against this build, and the product versions it compares.

#include <algorithm>

#include "core/base/Format.h"
#include "core/knowledge/KnowledgePack.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

constexpr std::size_t kMaxProblems = 200;

// Writes into the caller's list by reference. Once the list is full, further problems are dropped
// silently, but the checks go on.
struct Problems {
  std::vector<std::u16string>& list;
  void add(std::u16string text) {
    if (list.size() < kMaxProblems) list.push_back(std::move(text));
  }
};

bool hasTool(const KnowledgeBuildFacts& build, std::u16string_view name) {
  return std::any_of(build.tools.begin(), build.tools.end(),
                     [&](const auto& tool) { return tool.name == name; });
}

bool hasFormat(const KnowledgeBuildFacts& build, std::u16string_view key) {
  return std::any_of(build.formats.begin(), build.formats.end(),
                     [&](const auto& row) { return row.key == key; });
}

// Digits while the value stays below the bound; the position after them, or nothing.
std::optional<std::size_t> readNumber(std::u16string_view text, std::size_t at, std::uint32_t bound,
                                      std::uint32_t& value) {
  const std::size_t start = at;
  value = 0;
  while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
    // Computed in 64 bits and compared before it is stored, so a long run of digits ends at the
    // bound rather than overflowing. The bound itself is excluded: 1'000'000 allows 999999 at
    // most.
    const std::uint64_t next = std::uint64_t{value} * 10 + (text[at] - u'0');
    if (next >= bound) return std::nullopt;
    value = static_cast<std::uint32_t>(next);
    ++at;
  }
  // No digit at all is a failure, so "1..2" is refused.
  return at == start ? std::nullopt : std::optional<std::size_t>(at);
}

}  // namespace

// The parts are laid out so that comparing the arrays from left to right orders the versions.
// "1.2.0-rc.3" gives {1, 2, 0, 1, 3}, "1.2.0-dev" gives {1, 2, 0, 2, 0} and "1.2.0" gives {1, 2,
// 0, 3, 0}, so candidates sort before dev, and dev before the release.
std::optional<std::array<std::uint32_t, 5>> parseProductVersion(std::u16string_view text) {
  std::array<std::uint32_t, 5> parts{0, 0, 0, 3, 0};
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at >= text.size() || text[at] != u'.') return std::nullopt;
      ++at;
    }
    const auto next = readNumber(text, at, 1'000'000, parts[i]);
    if (!next) return std::nullopt;
    at = *next;
  }
  const std::u16string_view rest = text.substr(at);
  if (rest.empty()) return parts;
  if (rest == u"-dev") {
    parts[3] = 2;
    return parts;
  }
  if (!rest.starts_with(u"-rc.")) return std::nullopt;
  parts[3] = 1;
  // Starts after the four characters of "-rc." and accepts candidate numbers up to 100000. The
  // number must end the text, so "1.2.0-rc.3x" is no version.
  const auto end = readNumber(text, at + 4, 100'001, parts[4]);
  if (!end || *end != text.size()) return std::nullopt;
  return parts;
}

std::optional<int> compareProductVersions(std::u16string_view a, std::u16string_view b) {
  const auto left = parseProductVersion(a);
  const auto right = parseProductVersion(b);
  if (!left || !right) return std::nullopt;
  if (*left < *right) return -1;
  return *left == *right ? 0 : 1;
}

// Collects problems instead of stopping at the first. It decompresses every pack topic and makes
// every generated text again, so it costs far more than a lookup.
KnowledgeCheck KnowledgePack::verify() const {
  KnowledgeCheck check;
  check.counts = counts();
  Problems problems{check.problems};
  if (file_.productVersion != build_.productVersion || file_.commit != build_.commit)
    problems.add(u"the pack is for " + file_.productVersion + u" " + file_.commit);
  {
    std::vector<std::u16string> seen;
    for (const auto& entry : catalogue_) {
      if (containsText(seen, entry.id))
        problems.add(u"two topics have the id " + entry.id);
      else
        seen.push_back(entry.id);
    }
  }
  std::uint64_t packText = 0;
  std::uint64_t servedText = 0;
  for (const auto& topic : file_.topics) {
    auto text = readTopic(topic);
    if (!text) {
      // A topic that cannot be read skips its remaining checks and is not counted in read, which
      // also turns off the byte totals near the end.
      problems.add(topic.id + u": damaged (hash or frame)");
      continue;
    }
    ++check.read;
    packText += text->size();
    if (!topic.hidden) servedText += text->size();
    if (!topic.since.empty()) {
      const auto order = compareProductVersions(topic.since, build_.productVersion);
      // An empty order means one of the two versions did not parse, and that is reported in the
      // same way as a newer one.
      if (!order || *order > 0)
        problems.add(topic.id + u": describes " + topic.since + u", newer than this build");
    }
    for (const auto& tool : topic.tools) {
      if (!hasTool(build_, tool))
        problems.add(topic.id + u" names " + tool + u" - this build has no such tool");
    }
    for (const auto& key : topic.formats) {
      if (!hasFormat(build_, key))
        problems.add(topic.id + u" names format " + key + u" - unknown to this build");
    }
    const std::string_view bytes = *text;
    std::size_t at = 0;
    // Looks for Markdown links to help topics. The marker has 7 characters and the id starts 2
    // after it, keeping the "help/" part: in "[x](help/start)" the marker is at 2, the bracket
    // closes at 14 and the id is "help/start".
    while ((at = bytes.find("](help/", at)) != std::string_view::npos) {
      const std::size_t close = bytes.find(')', at + 7);
      // With no closing bracket after this point, no later link could be closed either, so the
      // scan ends.
      if (close == std::string_view::npos) break;
      const std::u16string id = utf8ToUtf16(bytes.substr(at + 2, close - at - 2));
      if (findEntry(id) == nullptr) problems.add(topic.id + u" links to " + id + u" - no such topic");
      at += 7;
    }
  }
  const JsonNode* policyTools = JsonNode::find(toolPolicy(), u"tools");
  if (policyTools == nullptr || policyTools->kind != JsonKind::Object) {
    problems.add(u"data/tool-policy is missing");
  } else {
    // Compared in both directions: each tool of the build needs a policy entry, and each policy
    // entry needs a tool.
    for (const auto& tool : build_.tools) {
      if (JsonNode::find(policyTools, tool.name) == nullptr)
        problems.add(u"data/tool-policy has no entry for " + tool.name);
    }
    for (const JsonNode& member : policyTools->children) {
      if (!hasTool(build_, member.key))
        problems.add(u"data/tool-policy names " + member.key + u" - this build has no such tool");
    }
  }
  for (const auto& entry : catalogue_) {
    if (!entry.generated) continue;
    const std::string text = generatedText(entry);
    if (text.empty()) problems.add(entry.id + u": cannot be generated");
    if (!isReservedId(entry.id))
      problems.add(entry.id + u": generated, but not an id core/KnowledgePack reserves for generated topics");
    // Generated texts count as served too, so the total can be compared with textBytes below.
    servedText += text.size();
  }
  for (const auto id : kGeneratedKnowledgeTopics) {
    const KnowledgeEntry* entry = findEntry(id);
    if (entry == nullptr || !entry->generated)
      problems.add(std::u16string(id) +
                   u": reserved for a generated topic, but this build does not generate it");
  }
  const KnowledgeCounts& c = check.counts;
  if (c.packed + c.generated != c.topics)
    problems.add(format(u"counts: {} topics, but {} packed + {} generated", c.topics, c.packed, c.generated));
  if (c.packEntries != c.packed + c.dataEntries || c.packEntries != file_.topicCount)
    problems.add(format(u"counts: {} pack entries (header {}), but {} packed topics + {} data entries",
                        c.packEntries, file_.topicCount, c.packed, c.dataEntries));
  // The totals mean something only when every topic was read, since a damaged one adds no bytes.
  // packText includes hidden topics, as rawBytes does, while servedText leaves them out and adds
  // the generated texts.
  if (check.read == file_.topics.size()) {
    if (packText != file_.rawBytes)
      problems.add(format(u"counts: the pack's entries hold {} text bytes, its header says {}", packText,
                          file_.rawBytes));
    if (servedText != c.textBytes)
      problems.add(format(u"counts: the served topics hold {} text bytes, their sizes say {}", servedText,
                          c.textBytes));
  }
  return check;
}

}  // namespace qv
