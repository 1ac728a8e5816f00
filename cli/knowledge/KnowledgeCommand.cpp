/*
 * Lists, prints, exports and verifies the documentation topics of the knowledge pack, and runs
 * single tools without a window. A command first loads the pack, then one function per mode
 * answers from it. JSON answers of list and get come from the same tools that `runToolStandalone`
 * starts, while the other formats read the pack directly. Exit codes carry the result: NoMatch
 * stands for a missing topic, an empty text, jsonl or csv list, and a failed consistency check.
 */
#include "cli/knowledge/KnowledgeCommand.h"

#include <fcntl.h>

#include "cli/mcprelay/McpRelay.h"
#include "cli/parse/CommandModes.h"
#include "cli/text/ExitCode.h"
#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/files/FolderListing.h"
#include "core/system/FileFacts.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "mcp/json/JsonOut.h"
#include "mcp/knowledge/KnowledgeStatus.h"
#include "mcp/knowledge/LoadedKnowledgePack.h"
#include "mcp/run/ToolRunner.h"
#include "mcp/tools/knowledge/KnowledgeTools.h"

namespace qv {

namespace {

constexpr std::u16string_view kCommand = u"knowledge";

// Takes the build's facts and then overrides role and window, so the order matters. Loading the
// pack and running a tool both use this, which keeps them on the same description of the build.
mcp::InvestigationEnvironment standaloneEnvironment(const BuildIdentity& build) {
  mcp::InvestigationEnvironment environment = app::buildFactsEnvironment(build);
  environment.role = u"standalone";
  environment.windowAvailable = false;
  return environment;
}

// Filters left empty are omitted, not sent as empty strings, so the tool receives only what was
// asked for.
std::string listArguments(const cli::KnowledgeRequest& request) {
  mcp::JsonOut args;
  args.beginObject();
  if (!request.query.empty()) args.member("query", request.query);
  if (!request.capability.empty()) args.member("capability", request.capability);
  if (!request.tool.empty()) args.member("tool", request.tool);
  if (request.all) args.boolMember("all", true).numberMember("maxTopics", 100);
  args.endObject();
  return args.text;
}

int list(const cli::ParsedCommandLine& parsed, const cli::KnowledgeRequest& request,
         const KnowledgePack& pack, const BuildIdentity& build, CliOutput& out) {
  // JSON leaves here with the exit code of `printToolOutcome`; the formats below return NoMatch
  // for an empty result themselves.
  if (parsed.global.output == cli::OutputFormat::Json)
    return printToolOutcome(
        parsed, runToolStandalone(mcp::detail::kListKnowledgeTool, listArguments(request), build), out);
  KnowledgeQuery query;
  query.query = request.query;
  query.capability = request.capability;
  query.tool = request.tool;
  query.all = request.all;
  const auto found = pack.search(query);
  if (parsed.global.output != cli::OutputFormat::Text) {
    // jsonl and csv carry the rows the text table shows, one record a topic.
    std::vector<CliRecord> records;
    for (const auto& match : found) {
      records.push_back({{"id", match.entry->id},
                         {"size", std::uint64_t{match.entry->size}},
                         {"title", match.entry->title}});
    }
    out.jsonArray(parsed, "topics", records, {});
    return found.empty() ? cli::NoMatch : cli::Success;
  }
  const KnowledgeCounts c = pack.counts();
  std::u16string text = format(
      u"Varnek {} ({}) - {} topics ({} packed + {} generated), {} compressed bytes, offline\n\n",
      pack.file().productVersion, pack.file().commit, c.topics, c.packed, c.generated, c.compressedBytes);
  for (const auto& match : found) {
    text += format(u"{:<56} {:>7} B  {}\n", match.entry->id, match.entry->size, match.entry->title);
  }
  // An empty result still prints the header line with the pack's counts, and then says that
  // nothing matched.
  if (found.empty()) text += u"No topic matches - this build documents no such feature.\n";
  out.writeOut(text);
  return found.empty() ? cli::NoMatch : cli::Success;
}

// JSON and jsonl hand the lookup to the tool with a `maxBytes` of 65,536; text and csv print the
// topic text whole. An unknown id is NoMatch, while a topic that exists but cannot be read is
// OperationFailed, so a script can tell the two apart.
int get(const cli::ParsedCommandLine& parsed, const cli::KnowledgeRequest& request, const KnowledgePack& pack,
        const BuildIdentity& build, CliOutput& out) {
  if (parsed.global.output == cli::OutputFormat::Json || parsed.global.output == cli::OutputFormat::Jsonl) {
    // The tool's answer is one object on one line: a jsonl reader takes it as it is.
    mcp::JsonOut args;
    args.beginObject().member("id", request.topicId).numberMember("maxBytes", 65'536).endObject();
    return printToolOutcome(parsed, runToolStandalone(mcp::detail::kGetKnowledgeTool, args.text, build), out);
  }
  const KnowledgeEntry* entry = pack.findEntry(request.topicId);
  if (entry == nullptr)
    return out.error(parsed, cli::NoMatch,
                     u"no knowledge topic \"" + request.topicId + u"\" (varnek knowledge list --all)",
                     kCommand, 0);
  const auto text = pack.topicText(*entry);
  if (!text)
    return out.error(parsed, cli::OperationFailed, u"the topic is damaged (its SHA-256 does not match)",
                     kCommand, 0);
  if (parsed.global.output == cli::OutputFormat::Csv) {
    out.printObject(parsed.global.output,
                    {{"id", entry->id}, {"title", entry->title}, {"text", utf8ToUtf16(*text)}});
    return cli::Success;
  }
  out.writeOut(utf8ToUtf16(*text));
  return cli::Success;
}

// Writes one Markdown file per topic and then `index.json`. A failure part way leaves the files
// written so far, and the next export into that folder is refused until it is emptied.
int exportAll(const cli::ParsedCommandLine& parsed, const cli::KnowledgeRequest& request,
              const KnowledgePack& pack, CliOutput& out) {
  // An empty name would resolve to nothing and the topics would land in the file-system root.
  std::u16string folder = absolutePath(request.folder);
  if (request.folder.empty() || folder.empty())
    return out.error(parsed, cli::InvalidArguments, u"name the folder to export into", {}, 0);
  while (folder.size() > 1 && folder.back() == u'/') folder.pop_back();
  // A folder that does not exist yet is accepted: `writeFileBytes` creates it with the first
  // topic.
  const auto facts = sys::factsOfPath(folder, true, "knowledge export");
  if (facts) {
    // A file, a FIFO or a device of that name is no folder to export into, empty or not.
    if (!facts->isDirectory())
      return out.error(parsed, cli::InvalidArguments, format(u"'{}' is not a folder", folder), {}, 0);
    auto entries = listDirectory(folder, true);
    // A listing that fails is treated like a folder with content, because it cannot be shown to be
    // empty.
    if (!entries || !entries->empty())
      return out.error(parsed, cli::InvalidArguments, u"the folder is not empty: " + folder, {}, 0);
  } else if (facts.error().kind != ErrorKind::NotFound) {
    // A folder that cannot be looked at cannot be shown to be empty.
    return out.error(parsed, cli::InvalidArguments, folder + u": " + errorText(facts.error()), {}, 0);
  }
  // The index grows in memory beside the topic files and is written last, so the run creates
  // `index.json` only after the topics are written and the counts agree.
  mcp::JsonOut index;
  index.beginObject().textMember("schema", "varnek-knowledge-export/1");
  index.member("productVersion", pack.file().productVersion).member("commit", pack.file().commit);
  index.numberMember("packFormat", pack.file().formatVersion)
      .numberMember("docSchema", pack.file().docSchema);
  index.key("topics").beginArray();
  std::uint64_t exported = 0;
  std::uint64_t bytes = 0;
  for (const KnowledgeEntry& entry : pack.catalogue()) {
    const auto text = pack.topicText(entry);
    if (!text) return out.error(parsed, cli::OperationFailed, u"topic " + entry.id + u" is damaged", {}, 0);
    // A slash in an id becomes a subfolder: `a/b` is written to `a/b.md` below the export folder,
    // and the index holds that relative name.
    const std::u16string path = folder + u"/" + entry.id + u".md";
    if (!writeFileBytes(path, *text))
      return out.error(parsed, cli::OperationFailed, u"cannot write " + path, {}, 0);
    // Counted after the write succeeded, so the totals compared below stand for files on disk.
    ++exported;
    bytes += text->size();
    index.beginObject().member("id", entry.id).member("file", entry.id + u".md").member("title", entry.title);
    index.member("kind", entry.kind)
        .member("audience", entry.audience)
        .boolMember("generated", entry.generated);
    if (!entry.source.empty()) index.member("source", entry.source);
    if (!entry.since.empty()) index.member("since", entry.since);
    // The four lists must share one type, as the braced list needs a single element type. Pointers
    // spare a copy of each list, and an empty list gets no key in the index.
    for (const auto& [key, values] :
         {std::pair{"capabilities", &entry.capabilities}, std::pair{"tools", &entry.tools},
          std::pair{"formats", &entry.formats}, std::pair{"keywords", &entry.keywords}}) {
      if (values->empty()) continue;
      index.key(key).beginArray();
      for (const auto& value : *values) index.string(value);
      index.endArray();
    }
    index.numberMember("size", text->size()).member("sha256", entry.sha256).endObject();
  }
  index.endArray();
  const KnowledgeCounts counts = pack.counts();
  // Checks the walk over the catalogue against the pack's own counts. With 120 topics counted and
  // 119 exported, or with a differing byte total, the command fails and writes no index.
  if (exported != counts.topics || bytes != counts.textBytes)
    return out.error(
        parsed, cli::OperationFailed,
        format(u"the export ({} topics, {} bytes) disagrees with the knowledge's counts ({} topics, {} "
               u"bytes)",
               exported, bytes, counts.topics, counts.textBytes),
        {}, 0);
  // Adds its members to the object that is still open, so it belongs after the end of `topics` and
  // before `endObject`.
  writeKnowledgeCounts(index, counts);
  index.endObject();
  index.text += "\n";
  if (!writeFileBytes(folder + u"/index.json", index.text))
    return out.error(parsed, cli::OperationFailed, u"cannot write index.json", {}, 0);
  out.writeOut(format(u"Exported {} topics ({} bytes) of Varnek {} ({}) to {}\n", exported, bytes,
                      pack.file().productVersion, pack.file().commit, folder));
  return cli::Success;
}

// Runs the pack's check once and prints the same result in each format. The counts fit together: 5
// packed and 3 generated make 8 topics, while those 5 packed and 2 data entries make 7 pack
// entries.
int verify(const cli::ParsedCommandLine& parsed, const KnowledgePack& pack, CliOutput& out) {
  const KnowledgeCheck check = pack.verify();
  const KnowledgeCounts& c = check.counts;
  if (parsed.global.output == cli::OutputFormat::Csv) {
    std::u16string problems;
    // A csv row has one cell for problems, so they are joined: two of them become `first; second`,
    // and none leaves the cell empty.
    for (const auto& problem : check.problems) problems += (problems.empty() ? u"" : u"; ") + problem;
    out.printObject(parsed.global.output, {{"productVersion", pack.file().productVersion},
                                           {"commit", pack.file().commit},
                                           {"consistent", check.problems.empty()},
                                           {"topicCount", std::uint64_t{c.topics}},
                                           {"packedTopics", std::uint64_t{c.packed}},
                                           {"generatedTopics", std::uint64_t{c.generated}},
                                           {"dataEntries", std::uint64_t{c.dataEntries}},
                                           {"packEntries", std::uint64_t{c.packEntries}},
                                           {"textBytes", std::uint64_t{c.textBytes}},
                                           {"packTextBytes", std::uint64_t{c.packTextBytes}},
                                           {"compressedBytes", std::uint64_t{c.compressedBytes}},
                                           {"read", std::uint64_t{check.read}},
                                           {"packBytes", std::uint64_t{pack.file().bytes.size()}},
                                           {"problems", problems}});
  } else if (parsed.global.output != cli::OutputFormat::Text) {
    // json and jsonl: the one object on one line.
    mcp::JsonOut json;
    json.beginObject()
        .member("productVersion", pack.file().productVersion)
        .member("commit", pack.file().commit);
    json.boolMember("consistent", check.problems.empty());
    writeKnowledgeCounts(json, c);
    json.numberMember("read", check.read).numberMember("packBytes", pack.file().bytes.size());
    json.key("problems").beginArray();
    for (const auto& problem : check.problems) json.string(problem);
    json.endArray().endObject();
    out.writeOut(utf8ToUtf16(json.text) + u"\n");
  } else {
    std::u16string text =
        format(u"Varnek {} ({}): {} topics - {} packed + {} generated ({} text bytes)\n",
               pack.file().productVersion, pack.file().commit, c.topics, c.packed, c.generated, c.textBytes);
    text += format(
        u"Pack: {} entries ({} packed topics + {} data), {} read and checked; text {} bytes, compressed "
        u"{}, pack {} bytes\n",
        c.packEntries, c.packed, c.dataEntries, check.read, c.packTextBytes, c.compressedBytes,
        pack.file().bytes.size());
    for (const auto& problem : check.problems) text += u"  PROBLEM: " + problem + u"\n";
    text += check.problems.empty() ? u"The knowledge agrees with this build.\n"
                                   : u"The knowledge does NOT agree with this build.\n";
    out.writeOut(text);
  }
  // Disagreement is reported as NoMatch in every format, so a script can rely on the exit code
  // without reading the text.
  return check.problems.empty() ? cli::Success : cli::NoMatch;
}

}  // namespace

// Runs a tool to its end within this call. A tool that is still pending is cancelled and answered
// with an Unavailable error, because nothing here waits for it.
mcp::ToolOutcome runToolStandalone(std::string_view tool, std::string_view arguments,
                                   const BuildIdentity& build) {
  mcp::ToolStart start = mcp::runTool(tool, arguments, standaloneEnvironment(build), nullptr);
  if (start.pending) {
    start.pending->cancel();
    return mcp::makeToolError(mcp::ToolErrorCategory::Unavailable, u"This tool needs a Varnek window.");
  }
  // The explicit move is needed: `outcome` is a member of a local, and returning it plainly would
  // copy it.
  return std::move(start.outcome);
}

// Prints a successful answer with a line break added. An error goes through `CliOutput` instead,
// where NotFound becomes NoMatch and any other category OperationFailed.
int printToolOutcome(const cli::ParsedCommandLine& parsed, const mcp::ToolOutcome& outcome, CliOutput& out) {
  if (!outcome.isError()) {
    out.writeOut(utf8ToUtf16(outcome.answer) + u"\n");
    return cli::Success;
  }
  return out.error(parsed,
                   outcome.category == mcp::toolErrorCategoryName(mcp::ToolErrorCategory::NotFound)
                       ? cli::NoMatch
                       : cli::OperationFailed,
                   outcome.message, {}, 0);
}

// Creates the parent folder first: `/out/a/b.md` needs `/out/a`, while `/b.md` has its slash at 0
// and needs none. The result of creating it is ignored, since a folder that is still missing makes
// the file creation below fail. An existing file is emptied and written over.
bool writeFileBytes(std::u16string_view path, std::string_view bytes) {
  if (const std::size_t slash = path.rfind(u'/'); slash != std::u16string_view::npos && slash > 0)
    (void)ensureDirectory(path.substr(0, slash));
  auto file = createFileChecked(path, O_WRONLY | O_CREAT | O_TRUNC);
  return file && writeAllAndSync(file->get(), bytes, "knowledge export");
}

int runKnowledgeCommand(const cli::ParsedCommandLine& parsed, const BuildIdentity& build, CliOutput& out) {
  // `std::get` throws when the request is of another kind, so the caller must have parsed a
  // knowledge command.
  const auto& request = std::get<cli::KnowledgeRequest>(parsed.request);
  const auto pack = loadedKnowledgePack(standaloneEnvironment(build));
  if (!pack) return out.error(parsed, cli::OperationFailed, knowledgePackStatusText(), {}, 0);
  switch (request.mode) {
    case cli::modes::kKnowledgeList:
      return list(parsed, request, *pack, build, out);
    case cli::modes::kKnowledgeGet:
      return get(parsed, request, *pack, build, out);
    case cli::modes::kKnowledgeExport:
      return exportAll(parsed, request, *pack, out);
    // Verify has no case of its own, so a new mode without one would run the check.
    default:
      return verify(parsed, *pack, out);
  }
}

}  // namespace qv
