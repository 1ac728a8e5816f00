// The topics made from the running program's own tables, so that they never disagree with the binary.

#include <algorithm>

#include "core/base/Format.h"
#include "core/ids/Sha256.h"
#include "core/knowledge/KnowledgePack.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

constexpr std::u16string_view kGeneratedSource =
    u"the varnek executable (generated from this build's registry)";

// Null if the policy has no such group, the group is not an object, or the name is not in it.
const JsonNode* policyMember(const JsonNode* policy, std::u16string_view group, std::u16string_view name) {
  const JsonNode* object = JsonNode::find(policy, group);
  return object != nullptr && object->kind == JsonKind::Object ? JsonNode::find(object, name) : nullptr;
}

// A missing member and one that is not a string both give an empty text, which callers treat as
// nothing to print.
std::u16string policyText(const JsonNode* object, std::u16string_view name) {
  const JsonNode* member = JsonNode::find(object, name);
  return member != nullptr && member->kind == JsonKind::String ? member->text : std::u16string();
}

// The result points into `build.tools` and is valid as long as that list is not changed.
const KnowledgeToolFacts* findToolFacts(const KnowledgeBuildFacts& build, std::u16string_view name) {
  for (const auto& tool : build.tools) {
    if (tool.name == name) return &tool;
  }
  return nullptr;
}

// `additive` counts only for a tool that writes; without `writes` it is ignored. This is the short
// label for the index, and `permissionText` words the same three cases for the tool's own page, so
// the two have to change together.
std::u16string_view accessText(const KnowledgeToolFacts& tool) {
  if (!tool.writes) return u"read-only";
  return tool.additive ? u"writes, non-destructive" : u"changes Varnek data";
}

std::u16string_view permissionText(const KnowledgeToolFacts& tool) {
  if (!tool.writes) return u"Read-only (annotated readOnlyHint)";
  return tool.additive ? u"Writes (non-destructive): saves or pins, never deletes or overwrites"
                       : u"Changes Varnek data: only with the user's permission";
}

std::u16string_view yes(bool value) {
  return value ? u"Y" : u"-";
}

// A format's first version as the table shows it: a version this build does not reach yet (or one that
// cannot be compared) would claim a release that does not exist, so it is left out.
std::u16string_view sinceThisBuild(std::u16string_view since, std::u16string_view build) {
  // A positive order means `since` is the later version: 1.4.0 shows as `-` in build 1.3.0 and as
  // itself in build 1.4.0. The result may be a view of the caller's `since`, so that text has to
  // outlive it.
  const std::optional<int> order = compareProductVersions(since, build);
  return since.empty() || !order || *order > 0 ? u"-" : since;
}

std::u16string_view releaseKind(std::u16string_view version) {
  // The candidate mark may stand anywhere, as in `1.2.0-rc.1`, but `-dev` has to be the end. A
  // version with neither mark is called Stable, so a new kind of suffix needs its own branch here.
  if (version.find(u"-rc.") != std::u16string_view::npos) return u"a Release Candidate (Preview channel)";
  if (version.ends_with(u"-dev")) return u"a development build (not a release)";
  return u"a Stable release";
}

// "- `key`: sentence" for every member of one of the policy's objects, in the policy's order.
void appendPolicyList(std::u16string& text, const JsonNode* policy, std::u16string_view group) {
  const JsonNode* object = JsonNode::find(policy, group);
  // Without the group nothing is added, and the page keeps just its introduction.
  if (object == nullptr || object->kind != JsonKind::Object) return;
  for (const JsonNode& member : object->children) {
    // A member that is not a string still gets its line, with the key and an empty sentence.
    text += format(u"- `{}`: {}\n", member.key, member.kind == JsonKind::String ? member.text : u"");
  }
}

}  // namespace

void KnowledgePack::addGeneratedTopic(std::u16string id, std::u16string title, std::u16string kind,
                                      bool featured, std::vector<std::u16string> keywords,
                                      std::vector<std::u16string> tools,
                                      std::vector<std::u16string> capabilities,
                                      std::vector<std::u16string> formats) {
  // Fills in what the catalogue needs to list and search the topic. Size, hash and related topics
  // are left to the later loops of `addGeneratedTopics`, because they depend on the finished list
  // of entries.
  KnowledgeEntry entry;
  entry.id = std::move(id);
  entry.title = std::move(title);
  entry.audience = u"ai";
  entry.kind = std::move(kind);
  entry.edition = u"everyone";
  entry.source = kGeneratedSource;
  entry.featured = featured;
  entry.keywords = std::move(keywords);
  entry.tools = std::move(tools);
  entry.capabilities = std::move(capabilities);
  entry.formats = std::move(formats);
  // Makes `topicText` build the text on request instead of reading it from the pack, and makes
  // `counts` keep the entry apart from the packed ones.
  entry.generated = true;
  catalogue_.push_back(std::move(entry));
}

// The tool's own capability comes first, then those of `alsoNeeds` without repeats: own `a` with
// needs `a` and `b` gives `a`, `b`. A tool the policy does not describe gets an empty list.
std::vector<std::u16string> KnowledgePack::toolCapabilities(std::u16string_view tool) const {
  std::vector<std::u16string> result;
  const JsonNode* facts = policyMember(toolPolicy(), u"tools", tool);
  if (const std::u16string own = policyText(facts, u"capability"); !own.empty()) result.push_back(own);
  const JsonNode* also = JsonNode::find(facts, u"alsoNeeds");
  if (also != nullptr && also->kind == JsonKind::Array) {
    for (const JsonNode& need : also->children) {
      const std::u16string capability = policyText(&need, u"capability");
      if (!capability.empty() && !containsText(result, capability)) result.push_back(capability);
    }
  }
  return result;
}

void KnowledgePack::addGeneratedTopics() {
  // Works in three passes: add the entries, link the tool pages, then measure and hash the texts.
  // The packed topics have to be in the catalogue already, because this index is the border
  // between them and the generated ones.
  const std::size_t firstGenerated = catalogue_.size();
  addGeneratedTopic(u"product/version", u"This Varnek build and its knowledge", u"reference", true,
                    {u"version", u"build", u"commit", u"release", u"edition"}, {}, {}, {});
  std::vector<std::u16string> allTools;
  for (const auto& tool : build_.tools) allTools.push_back(tool.name);
  addGeneratedTopic(u"tools/index", u"The MCP tools of this build", u"reference", true,
                    {u"tools", u"tool", u"mcp", u"list"}, allTools, {}, {});
  for (const auto& tool : build_.tools) {
    // The id has to be `tools/` plus the exact tool name, since `generatedText` cuts the prefix
    // off again to find the tool.
    addGeneratedTopic(u"tools/" + tool.name, tool.name + u" - " + tool.title, u"reference", false,
                      splitSearchTerms(tool.title), {tool.name}, toolCapabilities(tool.name), {});
  }
  std::vector<std::u16string> formatKeys;
  for (const auto& row : build_.formats) formatKeys.push_back(row.key);
  addGeneratedTopic(u"compatibility/archive-formats",
                    u"Archive and compression formats: what this build reads", u"reference", true,
                    {u"archive", u"formats", u"compression", u"zip", u"tar", u"gzip", u"7z", u"rar", u"zstd",
                     u"xz", u"bzip2", u"lz4", u"compatibility", u"matrix"},
                    {u"varnek_list_archive_entries", u"varnek_list_formats"},
                    {u"archive-scope", u"series-history"}, formatKeys);
  addGeneratedTopic(u"permissions/consents", u"The user's AI permissions (consents) and what each allows",
                    u"reference", false, {u"consent", u"permission", u"allow", u"not_allowed", u"settings"},
                    {}, {}, {});
  addGeneratedTopic(u"errors/categories", u"Error categories of the tools and what to do", u"reference",
                    false, {u"error", u"errors", u"category", u"refused", u"failure"}, {}, {}, {});

  // The links have to be in place before the texts are made, because a tool page prints them and
  // its size and hash cover them.
  for (std::size_t i = firstGenerated; i < catalogue_.size(); ++i) {
    KnowledgeEntry& page = catalogue_[i];
    // The index shares the prefix but is not the page of one tool.
    if (!page.id.starts_with(u"tools/") || page.id == u"tools/index") continue;
    // 6 is the length of `tools/`, so `tools/varnek_list_formats` gives `varnek_list_formats`.
    const std::u16string_view tool = std::u16string_view(page.id).substr(6);
    // Only packed topics are searched. Otherwise `tools/index`, which names all the tools, would
    // be related to each of their pages. At most ten are kept, in catalogue order.
    for (std::size_t j = 0; j < firstGenerated && page.related.size() < 10; ++j) {
      if (containsText(catalogue_[j].tools, tool)) page.related.push_back(catalogue_[j].id);
    }
  }
  for (std::size_t i = firstGenerated; i < catalogue_.size(); ++i) {
    // The text is made here just to be measured and is then dropped; `topicText` makes it again on
    // request. `generatedText` therefore has to give the same bytes each time, or size and hash no
    // longer fit.
    const std::string text = generatedText(catalogue_[i]);
    catalogue_[i].size = text.size();
    // Both values are taken from the UTF-8 bytes, not from the UTF-16 text the page is put
    // together in.
    catalogue_[i].sha256 = sha256Hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  }
}

// Picks the page by its id. A topic added in `addGeneratedTopics` needs a branch here too, or its
// text is empty.
std::string KnowledgePack::generatedText(const KnowledgeEntry& entry) const {
  const JsonNode* policy = toolPolicy();
  std::u16string text;
  if (entry.id == u"product/version") {
    // This page is hashed before the sizes of the generated entries are filled in. It can print
    // the numbers of topics and entries, which are final by then, but `textBytes` would come out
    // differently on a later call.
    const KnowledgeCounts c = counts();
    text = format(
        u"# Varnek {} (commit {})\n\nThis knowledge describes exactly this build: Varnek {}, commit {}, {} "
        u"{}, "
        u"{}.\n\n",
        build_.productVersion, build_.commit, build_.productVersion, build_.commit, build_.configuration,
        build_.architecture, releaseKind(build_.productVersion));
    text += format(
        u"- Knowledge pack format {}, document schema {}: {} topics - {} packed ({} from the user Help, {} "
        u"written for AI agents) and {} generated from this build's registries. ",
        file_.formatVersion, file_.docSchema, c.topics, c.packed, c.packedForPeople, c.packedForAgents,
        c.generated);
    text += format(
        u"The pack holds {} entries ({} packed topics + {} data, read by Varnek itself and never listed): "
        u"text "
        u"{} bytes, compressed {} bytes.\n",
        c.packEntries, c.packed, c.dataEntries, file_.rawBytes, file_.compressedBytes);
    text +=
        u"- **MUST** treat a feature this knowledge does not describe as absent in this build; never assume "
        u"a "
        u"newer release's behavior.\n- Offline: nothing here is fetched; every topic is read from "
        u"the varnek executable.\n\n"
        u"Start with: `start/how-to-use-knowledge`, `concepts/investigation-scope`, `tools/index`, "
        u"`limits/known-limitations`.\n";
  } else if (entry.id == u"tools/index") {
    // This id is tested ahead of the `tools/` prefix, which would otherwise take it for a tool
    // named `index`.
    text =
        u"# The MCP tools of this build\n\nRead `tools/<name>` for one tool's arguments, permission and side "
        u"effects.\n\n";
    for (const auto& tool : build_.tools) {
      std::u16string capability = policyText(policyMember(policy, u"tools", tool.name), u"capability");
      // The fallback is for this line alone: `toolCapabilities` leaves the list of such a tool
      // empty.
      if (capability.empty()) capability = u"mcp-workspace";
      text += format(u"- `{}` - {} ({}; {})\n", tool.name, tool.title, accessText(tool), capability);
    }
  } else if (entry.id.starts_with(u"tools/")) {
    const KnowledgeToolFacts* tool = findToolFacts(build_, std::u16string_view(entry.id).substr(6));
    if (tool == nullptr) return {};
    const JsonNode* facts = policyMember(policy, u"tools", tool->name);
    text = format(u"# {} - {}\n\n{}\n\n## Permission\n- {}\n", tool->name, tool->title, tool->description,
                  permissionText(*tool));
    // The consent, window and side-effect lines are each left out when the policy does not have
    // them, so a tool without policy facts still gets its heading, permission and arguments. The
    // consent's key is printed together with its sentence from the policy's `consents` group.
    if (const std::u16string consent = policyText(facts, u"consent"); !consent.empty())
      text += format(u"- REQUIRES the user's permission `{}`: {}\n", consent,
                     policyText(JsonNode::find(policy, u"consents"), consent));
    // Any string other than `required` is shown as optional; a missing value prints no line at
    // all.
    if (const JsonNode* window = JsonNode::find(facts, u"window");
        window != nullptr && window->kind == JsonKind::String)
      text += format(u"- The Varnek window: {}\n", window->text == u"required"
                                                       ? u"required (it answers from what is open)"
                                                       : u"optional (answers without a window too)");
    if (const std::u16string effects = policyText(facts, u"sideEffects"); !effects.empty())
      text += u"- Side effects: " + effects + u"\n";
    // The schema is stored as UTF-8, so it is widened here and goes back to UTF-8 with the whole
    // page at the end.
    text += u"\n## Arguments (JSON Schema)\n\n```json\n" + utf8ToUtf16(tool->inputSchema) + u"\n```\n";
    if (!entry.related.empty()) {
      text += u"\n## Related topics\n";
      for (const auto& id : entry.related) {
        // Looked up for its title; an id without a catalogue entry is skipped.
        if (const KnowledgeEntry* related = findEntry(id))
          text += format(u"- `{}` - {}\n", id, related->title);
      }
    }
  } else if (entry.id == u"compatibility/archive-formats") {
    // The heading, the separator row and the row format below have 16 columns each, so a new
    // column has to be added to all three.
    text =
        u"# Archive and compression formats - this build\n\nGenerated from Varnek's format table "
        u"(core/Archive). Y = qualified in this build, - = not. open: an entry or stream opens as a tab; "
        u"list: "
        u"entries listed; history: a member of a log's history by its logical name.\n\n"
        u"| Key | Format | Suffixes | Tier | Entries | Detect | List | Open | Search | Aggregate | Evidence "
        u"| "
        u"MCP | History | Explorer | Since | Limits "
        u"|\n|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
        u"---|\n";
    for (const auto& row : build_.formats) {
      // The arguments follow the order of the heading. Swapping two of the `yes` cells would still
      // compile and quietly give a wrong table.
      text += format(u"| `{}` | {} | {} | {} | {} | {} | {} | {} | {} | {} | {} | {} | {} | {} | {} | {} |\n",
                     row.key, row.name, row.suffixes, row.tier, row.container ? u"container" : u"one stream",
                     yes(row.detect), yes(row.list), yes(row.open), yes(row.search), yes(row.aggregate),
                     yes(row.evidence), yes(row.mcp), yes(row.history), yes(row.explorer),
                     sinceThisBuild(row.since, build_.productVersion), row.limits);
    }
    text += u"\nSemantics and rules: `concepts/archives`; cost: `concepts/resource-cost`.\n";
  } else if (entry.id == u"permissions/consents") {
    text =
        u"# The user's AI permissions\n\nThe user turns each on in Varnek (Settings > AI Access); an AI "
        u"client "
        u"can never turn one on. A tool that needs one answers `not_allowed` without it.\n\n";
    appendPolicyList(text, policy, u"consents");
  } else if (entry.id == u"errors/categories") {
    text =
        u"# Error categories\n\nEvery tool error has a category and a message for the user; quote the "
        u"message.\n\n";
    appendPolicyList(text, policy, u"errorCategories");
    // Added by hand after the policy's own categories; a policy that listed this key as well would
    // show it twice.
    text +=
        u"- `knowledge_corrupt`: a knowledge topic failed its hash check - the varnek executable is damaged; "
        u"reinstall "
        u"it.\n";
  } else {
    return {};
  }
  return utf16ToUtf8(text);
}

}  // namespace qv
