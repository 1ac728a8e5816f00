/*
 * Answers two tools from the built-in documentation pack: one searches its topics and pages
 * through the matches, the other returns the text of one topic in pieces. Each handler gets the
 * pack through requireKnowledgePack and passes it to a function that builds the answer from that
 * pack alone. Failures leave as tool errors, successes as one JSON object. When hasMore is true,
 * the caller sends nextOffset back as offset; it counts topics in the first tool and bytes in the
 * second. The registrations at the end tie the handlers to their names and schemas.
 */
#include "mcp/tools/knowledge/KnowledgeTools.h"

#include <algorithm>
#include <map>

#include "ai/trace/TraceRecords.h"
#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "mcp/knowledge/KnowledgeStatus.h"
#include "mcp/knowledge/LoadedKnowledgePack.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/trace/TraceFacts.h"

namespace qv::mcp::detail {

namespace {

// A topic with more tools than this gets no "tools" member at all, not a shortened list.
constexpr std::size_t kMaxListedTools = 24;

// The end of a chunk moved back to the last line feed in its second half, else to a whole character.
std::size_t goodCut(std::string_view text, std::size_t start, std::size_t end, std::size_t maxBytes) {
  // The end of the text needs no adjusting. Returning here also keeps text[end] in the loop below
  // within range.
  if (end >= text.size()) return end;
  // The search starts at end - 1 so that the line feed found lies inside the chunk. With end 0
  // that subtraction would wrap around, hence the check.
  const std::size_t lineFeed = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
  // The line feed stays in this chunk and the next one opens with a new line. With start 0 and
  // maxBytes 1024, a line feed at 511 gives 512 bytes and is taken; one at 510 gives 511 and is
  // ignored, as the chunk would become too short.
  if (lineFeed != std::string_view::npos && lineFeed > start && lineFeed - start + 1 >= maxBytes / 2)
    return lineFeed + 1;
  while (end > start && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  // The loop has stepped back over UTF-8 continuation bytes (10xxxxxx). If a two-byte character
  // lies at 1023 and 1024, an end of 1024 moves to 1023 and the whole character goes to the next
  // chunk.
  return end;
}

// Counts the topics of the whole catalogue by category, whatever the caller's filter was. The map
// puts the names in sorted order.
void writeCategories(JsonOut& out, const KnowledgePack& pack) {
  std::map<std::u16string, std::uint64_t> categories;
  for (const auto& entry : pack.catalogue()) {
    const std::size_t slash = entry.id.find(u'/');
    // The part before the first slash is the category: "limits/known-limitations" counts under
    // "limits". An id without a slash is a category of its own.
    ++categories[slash == std::u16string::npos ? entry.id : entry.id.substr(0, slash)];
  }
  out.key("categories").beginObject();
  for (const auto& [name, count] : categories) out.numberMember(utf16ToUtf8(name), count);
  out.endObject();
}

}  // namespace

// The caller must test the pointer: refusal is filled only when it is null and left untouched
// otherwise. The shared pointer keeps the pack alive while the answer is written.
std::shared_ptr<const KnowledgePack> requireKnowledgePack(const InvestigationEnvironment& environment,
                                                          ToolOutcome& refusal) {
  auto pack = loadedKnowledgePack(environment);
  if (!pack) refusal = makeToolError(ToolErrorCategory::Unavailable, knowledgePackStatusText());
  return pack;
}

Checked<std::optional<std::u16string>> optionalTextArgument(const Arguments& arguments, std::string_view name,
                                                            std::size_t maxLength) {
  const JsonNode* node = arguments.find(name);
  if (node == nullptr) return std::optional<std::u16string>();
  // The length counts UTF-16 units. An empty string passes, and a wrong kind of value gets the
  // same refusal as a text that is too long.
  if (node->kind == JsonKind::String && node->text.size() <= maxLength)
    return std::optional<std::u16string>(node->text);
  return Refusal{format(u"\"{}\" is a text of at most {} characters.", asciiToUtf16(name), maxLength)};
}

void writeTextList(JsonOut& out, std::string_view key, const std::vector<std::u16string>& values) {
  if (values.empty()) return;
  out.key(key).beginArray();
  for (const auto& value : values) out.string(value);
  out.endArray();
}

// Only checkArguments runs before the pack is fetched; the values are read in listKnowledgeFrom.
// Without a pack, a value out of range is therefore answered with Unavailable, not
// InvalidArguments.
ToolOutcome listKnowledge(std::string_view text, const InvestigationEnvironment& environment) {
  const auto arguments = checkArguments(
      text, {"query", "capability", "tool", "format", "audience", "kind", "all", "offset", "maxTopics"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  ToolOutcome refusal;
  const auto pack = requireKnowledgePack(environment, refusal);
  if (!pack) return refusal;
  return listKnowledgeFrom(*arguments, *pack);
}

ToolOutcome listKnowledgeFrom(const Arguments& arguments, const KnowledgePack& pack) {
  KnowledgeQuery filter;
  // Each row points into filter, so the loop below can read all the texts in one way and store
  // them directly. The lengths repeat those in the tool's schema.
  const struct {
    std::string_view name;
    std::u16string* value;
    std::size_t maxLength;
  } texts[] = {
      {"query", &filter.query, 200},  {"capability", &filter.capability, 64}, {"tool", &filter.tool, 64},
      {"format", &filter.format, 32}, {"audience", &filter.audience, 8},      {"kind", &filter.kind, 16},
  };
  for (const auto& text : texts) {
    auto read = optionalTextArgument(arguments, text.name, text.maxLength);
    if (!read) return makeToolError(ToolErrorCategory::InvalidArguments, read.problem());
    // An absent argument leaves its field empty. The tests further down rely on that and treat an
    // empty string like an absent one.
    if (*read) *text.value = std::move(**read);
  }
  if (!filter.audience.empty() && filter.audience != u"ai" && filter.audience != u"human" &&
      filter.audience != u"both")
    return makeToolError(ToolErrorCategory::InvalidArguments, u"\"audience\" is ai, human or both.");
  const auto all = arguments.boolean("all", false);
  const auto offset = arguments.integer("offset", 0, 0, 100'000);
  const auto maxTopics = arguments.integer("maxTopics", 20, 1, 100);
  // All three are read before any is judged. If several are bad, the message names maxTopics
  // first, then offset, then all; problem() is asked only of one that failed.
  if (!all || !offset || !maxTopics)
    return makeToolError(ToolErrorCategory::InvalidArguments, !maxTopics ? maxTopics.problem()
                                                              : !offset  ? offset.problem()
                                                                         : all.problem());
  filter.all = *all;

  const std::vector<KnowledgeMatch> found = pack.search(filter);
  JsonOut out;
  out.beginObject();
  writeKnowledgeStatus(out, pack);
  // "matching" is the number of matches before paging, and "offset" repeats the requested value
  // even when it lies past the end.
  out.numberMember("matching", found.size()).numberMember("offset", static_cast<std::uint64_t>(*offset));
  out.key("topics").beginArray();
  // Both bounds are clamped to the matches. With 45 found, offset 40 and maxTopics 20 the range is
  // 40 to 45 and hasMore is false; offset 100 gives 45 to 45, an empty array.
  const std::size_t first = std::min(found.size(), static_cast<std::size_t>(*offset));
  const std::size_t last = std::min(found.size(), first + static_cast<std::size_t>(*maxTopics));
  for (std::size_t i = first; i < last; ++i) {
    const KnowledgeEntry& entry = *found[i].entry;
    out.beginObject().member("id", entry.id).member("title", entry.title).member("kind", entry.kind);
    out.member("audience", entry.audience).numberMember("size", entry.size);
    // "generated" and "since" are left out when they say nothing, so a missing "generated" means
    // false.
    if (entry.generated) out.boolMember("generated", true);
    if (!entry.since.empty()) out.member("since", entry.since);
    out.endObject();
  }
  out.endArray().boolMember("hasMore", last < found.size());
  if (last < found.size()) out.numberMember("nextOffset", last);
  // The audience is left out on purpose of this test: a caller who gives only an audience still
  // gets the categories and the advice on narrowing.
  const bool narrowed = !filter.query.empty() || !filter.capability.empty() || !filter.tool.empty() ||
                        !filter.format.empty() || !filter.kind.empty() || filter.all;
  // A narrowed search gets a hint only when it found nothing. Otherwise the categories follow,
  // except when an audience alone was given and matched no topic: then neither hint nor categories
  // are written.
  if (narrowed) {
    if (found.empty())
      out.textMember(
          "hint",
          "No topic matches - this build documents no such feature (see limits/known-limitations), or "
          "try other words.");
  } else if (filter.audience.empty() || !found.empty()) {
    writeCategories(out, pack);
    out.textMember(
        "hint",
        "These are the featured topics. Narrow with query (words), capability, tool or format; all:true "
        "lists every topic (paged). Read one with varnek_get_knowledge {\"id\": ...}.");
  }
  out.endObject();
  return setToolResult(std::move(out.text));
}

// Unlike listKnowledge, this checks every value before it asks for the pack, so a bad argument is
// reported even when no pack is loaded.
ToolOutcome getKnowledge(std::string_view text, const InvestigationEnvironment& environment) {
  const auto arguments = checkArguments(text, {"id", "offset", "maxBytes"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const JsonNode* idNode = arguments->find("id");
  if (idNode == nullptr || idNode->kind != JsonKind::String || idNode->text.empty() ||
      idNode->text.size() > 200)
    return makeToolError(ToolErrorCategory::InvalidArguments,
                         u"\"id\" is a topic id from varnek_list_knowledge.");
  // The offset may go up to 1 MiB. The lower bound of 1,024 for maxBytes also ensures progress: in
  // valid UTF-8 goodCut steps back at most three bytes, so a chunk is never empty while text
  // remains.
  const auto offset = arguments->integer("offset", 0, 0, 1'048'576);
  const auto maxBytes = arguments->integer("maxBytes", 12'288, 1'024, 65'536);
  if (!offset || !maxBytes)
    return makeToolError(ToolErrorCategory::InvalidArguments,
                         !maxBytes ? maxBytes.problem() : offset.problem());
  ToolOutcome refusal;
  const auto pack = requireKnowledgePack(environment, refusal);
  if (!pack) return refusal;
  return getKnowledgeFrom(idNode->text, static_cast<std::size_t>(*offset),
                          static_cast<std::size_t>(*maxBytes), *pack);
}

ToolOutcome getKnowledgeFrom(const std::u16string& id, std::size_t offset, std::size_t max,
                             const KnowledgePack& pack) {
  // An unknown id and a damaged topic are separate errors: the first sends the caller to the list,
  // the second reports a broken installation.
  const KnowledgeEntry* entry = pack.findEntry(id);
  if (entry == nullptr)
    return makeToolError(ToolErrorCategory::NotFound,
                         u"This Varnek has no knowledge topic \"" + id +
                             u"\" - it documents no such thing in this build (varnek_list_knowledge "
                             u"lists what it has).");
  // A topic that fails its check ends here, which is why "verified" can be a constant true in the
  // answer.
  const auto topic = pack.topicText(*entry);
  if (!topic)
    return makeToolError(ToolErrorCategory::KnowledgeCorrupt,
                         u"The knowledge topic \"" + id +
                             u"\" is damaged (its hash does not match) - the varnek executable may be "
                             u"damaged; reinstall it.");
  const std::string& bytes = *topic;
  // An offset past the end becomes the size of the text. The answer is then an empty text with
  // hasMore false, not an error.
  const std::size_t start = std::min(bytes.size(), offset);
  // For a topic of 30,000 bytes, offset 0 and max 12,288, the first proposed end is 12,288. If the
  // last line feed before it is at 12,199, the chunk ends at 12,200, and that is the nextOffset.
  const std::size_t end = goodCut(bytes, start, std::min(bytes.size(), start + max), max);

  JsonOut out;
  out.beginObject().member("id", entry->id).member("title", entry->title).member("kind", entry->kind);
  out.member("audience", entry->audience);
  // "source" heads every answer as the block naming the instance that gave it; a second member of that
  // name would hide it from clients that keep the last one.
  if (!entry->source.empty()) out.member("topicSource", entry->source);
  if (!entry->since.empty()) out.member("since", entry->since);
  writeTextList(out, "capabilities", entry->capabilities);
  if (entry->tools.size() <= kMaxListedTools) writeTextList(out, "tools", entry->tools);
  writeTextList(out, "formats", entry->formats);
  writeTextList(out, "related", entry->related);
  out.member("productVersion", pack.file().productVersion).member("commit", pack.file().commit);
  out.boolMember("generated", entry->generated).member("sha256", entry->sha256).boolMember("verified", true);
  // All three numbers count UTF-8 bytes of the stored text, not characters of the "text" member. A
  // caller should continue from nextOffset instead of adding up the length of what it received.
  out.numberMember("size", bytes.size())
      .numberMember("offset", start)
      .numberMember("returnedBytes", end - start);
  out.boolMember("hasMore", end < bytes.size());
  if (end < bytes.size()) out.numberMember("nextOffset", end);
  // A chunk that starts at a nextOffset begins and ends on whole characters, so the conversion
  // meets no split one.
  out.member("text", utf8ToUtf16(std::string_view(bytes).substr(start, end - start))).endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

const ToolRegistration& listKnowledgeTool() {
  // Lengths, audiences and the range of maxTopics repeat the checks in listKnowledgeFrom and must
  // be changed together with them.
  static const ToolRegistration registration{
      localTool(toolRow(
          kListKnowledgeTool, "knowledge_list", "Find Varnek documentation for this build", kAreaKnowledge,
          "Finds topics of Varnek's own documentation for this exact build, offline: by query, capability, "
          "tool, format, audience or kind; without arguments the featured topics. Each topic has an id for "
          "varnek_get_knowledge. Prefer it over memory or the web for what Varnek means. Read-only.",
          R"({"type":"object","properties":{)"
          R"("query":{"type":"string","maxLength":200},)"
          R"("capability":{"type":"string","maxLength":64},)"
          R"("tool":{"type":"string","maxLength":64},)"
          R"("format":{"type":"string","maxLength":32},)"
          R"("audience":{"type":"string","enum":["ai","human","both"]},)"
          R"("kind":{"type":"string","enum":["concept","workflow","help","reference"]},)"
          R"("all":{"type":"boolean"},)"
          R"("offset":{"type":"integer","minimum":0},)"
          R"("maxTopics":{"type":"integer","minimum":1,"maximum":100})"
          R"(},"additionalProperties":false,"examples":[{"query":"rotating logs"}]})")),
      &toolHandler<&listKnowledge>, ToolTraceFamily::Knowledge, &areaActivityText};
  return registration;
}

// The text is the same for every call and uses none of the parameters; they are there because the
// registration below takes a function of this form.
std::u16string getKnowledgeActivity(std::u16string_view, const TraceEvent&, const std::optional<JsonNode>&) {
  return u"Read Varnek's AI documentation";
}

const ToolRegistration& getKnowledgeTool() {
  // The required id, its length and the range of maxBytes mirror the checks in getKnowledge. The
  // default of 12288 in the description is set there as well, so it has to be changed in both
  // places.
  static const ToolRegistration registration{
      localTool(toolRow(
          kGetKnowledgeTool, "knowledge_get", "Read one Varnek documentation topic", kAreaKnowledge,
          "Reads one documentation topic by id (from varnek_list_knowledge), from offset, at most maxBytes "
          "(default 12288); the answer says where the next part starts. The topics are checked with SHA-256 "
          "(knowledge_corrupt when one fails). Read-only.",
          R"({"type":"object","properties":{)"
          R"("id":{"type":"string","minLength":1,"maxLength":200},)"
          R"("offset":{"type":"integer","minimum":0},)"
          R"("maxBytes":{"type":"integer","minimum":1024,"maximum":65536})"
          R"(},"required":["id"],"additionalProperties":false,"examples":[{"id":"start/how-to-use-knowledge"}]})")),
      &toolHandler<&getKnowledge>, ToolTraceFamily::Knowledge, &getKnowledgeActivity};
  return registration;
}

}  // namespace qv::mcp::detail
