#pragma once
// Where this copy of the program keeps its files, resolved once at start.

#include <string>

namespace qv {

struct DataPaths {
  std::u16string executablePath;
  std::u16string executableFolder;
  std::u16string dataFolder;
  std::u16string settingsFile;      // data folder + "/settings.ini"
  std::u16string recentFile;        // data folder + "/recent.txt"
  std::u16string alertHistoryFile;  // data folder + "/alerts.jsonl"
  std::u16string workspaceFile;     // data folder + "/workspace.json"
  std::u16string defaultDataFolder;
  std::u16string choiceFile;  // empty in portable mode
  bool chosenFolderInUse = false;
  bool portable = false;
  bool writable = true;
  std::u16string problem;  // for the user; empty when nothing is wrong
};

inline constexpr std::u16string_view kPortableMarkerName = u"Varnek.portable";

}  // namespace qv
