#include "ai/access/VarnekDataFolders.h"

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <unordered_map>

#include "core/text/utf/Utf.h"

namespace qv {

namespace {

// Names only Varnek gives: any one of them marks the folder.
constexpr const char* kOwnMarks[] = {"mcp-http.token", "data-folder.txt"};
// settings.ini alone is any program's; beside one of these stores it is Varnek's.
constexpr const char* kStores[] = {
    "workspace.json",          "alerts.jsonl",    "jobs.jsonl", "metric-sets.json",
    "ai-data-protection.json", "Pinned Searches", "Incidents"};

bool exists(const std::string& folder, const char* name) {
  struct stat info {};
  return ::lstat((folder + "/" + name).c_str(), &info) == 0;
}

// A folder, or a link to one: only folders hold the marks.
bool isFolder(const std::u16string& path) {
  struct stat info {};
  return ::stat(utf16ToUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Folder scans ask for every file of a folder in turn: the answers of one thread are kept a moment.
struct RecentAnswers {
  std::unordered_map<std::u16string, bool> byFolder;
  std::chrono::steady_clock::time_point since;
};

bool cachedLooksLike(std::u16string_view folder) {
  thread_local RecentAnswers recent;
  const auto now = std::chrono::steady_clock::now();
  if (now - recent.since > std::chrono::seconds(2) || recent.byFolder.size() > 512) {
    recent.byFolder.clear();
    recent.since = now;
  }
  const std::u16string key(folder);
  if (const auto it = recent.byFolder.find(key); it != recent.byFolder.end()) return it->second;
  const bool answer = looksLikeVarnekDataFolder(folder);
  recent.byFolder.emplace(key, answer);
  return answer;
}

}  // namespace

bool looksLikeVarnekDataFolder(std::u16string_view folder) {
  if (folder.empty()) return false;
  const std::string native = utf16ToUtf8(folder);
  for (const char* mark : kOwnMarks)
    if (exists(native, mark)) return true;
  if (!exists(native, "settings.ini")) return false;
  for (const char* store : kStores)
    if (exists(native, store)) return true;
  return false;
}

bool liesInVarnekDataFolder(std::u16string_view path) {
  std::u16string folder(path);
  while (folder.size() > 1 && folder.back() == u'/') folder.pop_back();
  // A file is looked up from its folder on, and only folders are kept in the answers.
  if (!isFolder(folder)) {
    const std::size_t slash = folder.rfind(u'/');
    if (slash == std::u16string::npos || slash == 0) return false;
    folder.resize(slash);
  }
  while (!folder.empty()) {
    if (cachedLooksLike(folder)) return true;
    const std::size_t slash = folder.rfind(u'/');
    if (slash == std::u16string::npos || slash == 0) break;
    folder.resize(slash);
  }
  return false;
}

}  // namespace qv
