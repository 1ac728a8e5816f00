/*
 * Reads the recent-places file and prints its files or its folders. The text is cut into lines,
 * each line becomes an item or is dropped, and the items are sorted into two lists with limits
 * taken from the privacy settings. Nothing here writes the file; the other recent modes are
 * answered as not implemented.
 */
#include "cli/commands/PlacesCommands.h"
#include "cli/commands/SettingsCommands.h"
#include "cli/parse/CommandModes.h"
#include "core/files/FileHelpers.h"
#include "core/json/JsonLines.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"

namespace qv {
namespace {

// 16 MiB, or 16,777,216 bytes: the size limit given to readFileBytes.
constexpr std::uint64_t kMaxRecentFileBytes = 16ull << 20;

// The kind and a non-empty path are required; time, count and file id are optional. isFile is set
// only when an item is returned.
std::optional<RecentItem> readItem(std::string_view line, bool& isFile) {
  const auto members = parseFlatJsonLine(line);
  if (!members) return std::nullopt;
  const auto kind = jsonLineText(*members, "t");
  const auto path = jsonLineWideText(*members, "path");
  if (!kind || !path || path->empty()) return std::nullopt;
  RecentItem item;
  item.path = *path;
  if (const auto utc = jsonLineText(*members, "utc"))
    item.time = parseIsoUtc(std::string_view(*utc)).value_or(0);
  if (const auto count = jsonLineNonNegative(*members, "count")) {
    // Capped before the cast to 32 bits: 5,000,000,000 becomes 4,294,967,295, where the cast alone
    // would wrap it to 705,032,704.
    item.count = static_cast<std::uint32_t>(std::min<std::int64_t>(*count, 4294967295));
  }
  if (const auto fid = jsonLineText(*members, "fid")) item.fileId = parseIdText(utf8ToUtf16(*fid));
  // Any kind other than "file" counts as a folder.
  isFile = *kind == "file";
  return item;
}

}  // namespace

RecentLists readRecentLists(std::string_view text, std::uint64_t filesLimit, std::uint64_t foldersLimit) {
  std::vector<RecentItem> files;
  std::vector<RecentItem> folders;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline runs to the end of the text; start then passes the size and
    // the loop ends.
    if (end == std::string_view::npos) end = text.size();
    bool isFile = false;
    if (auto item = readItem(text.substr(start, end - start), isFile)) {
      (isFile ? files : folders).push_back(std::move(*item));
    }
    start = end + 1;
  }
  // A limit of 0 is raised to 1, so neither list is built with a capacity of 0.
  RecentLists lists{RecentList(std::max<std::uint64_t>(filesLimit, 1)),
                    RecentList(std::max<std::uint64_t>(foldersLimit, 1))};
  lists.files.assign(files);
  lists.folders.assign(folders);
  return lists;
}

RecentLists loadRecentListsForCli(const DataPaths& paths, const Settings& settings) {
  const auto bytes = readFileBytes(paths.recentFile, kMaxRecentFileBytes);
  // Both lists are empty here, so the fixed limits do not affect what is printed.
  if (!bytes) return RecentLists{RecentList(50), RecentList(30)};
  return readRecentLists(*bytes, settings.privacy.recentFilesLimit, settings.privacy.recentFoldersLimit);
}

int runRecentCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                     CliOutput& out) {
  const auto& request = std::get<cli::RecentRequest>(parsed.request);
  if (request.mode != cli::modes::kRecentFiles && request.mode != cli::modes::kRecentFolders) {
    return out.notImplemented(
        parsed, request.mode == cli::modes::kRecentOpen ? u"recent open" : u"recent clear-*", false);
  }
  const Settings settings = loadSettingsForCli(environment.dataFolder).settings;
  const RecentLists lists = loadRecentListsForCli(environment.dataFolder, settings);
  const RecentList& list = request.mode == cli::modes::kRecentFiles ? lists.files : lists.folders;
  std::vector<CliRecord> records;
  for (const RecentItem& item : list.items()) {
    records.push_back({{"path", item.path},
                       {"lastUsed", formatIsoUtcMillis(item.time)},
                       {"uses", std::uint64_t{item.count}}});
  }
  out.jsonArray(parsed, request.mode == cli::modes::kRecentFiles ? "recentFiles" : "recentFolders", records,
                {"lastUsed", "path"});
  return cli::Success;
}

}  // namespace qv
