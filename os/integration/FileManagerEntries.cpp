/*
 * Builds the menu entries that let several file managers run the program, and installs, checks and
 * removes them. Two tables drive everything: the commands and the file managers with their entry
 * style. entryFiles turns one file manager and an executable path into the complete list of paths
 * and texts without touching the disk. Registering writes that list, the state check compares it
 * with what is on disk, and removal uses its paths alone, so all three agree on the file names.
 */
#include "os/integration/FileManagerEntries.h"

#include <unistd.h>

#include <algorithm>

#include "core/files/FileHelpers.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "os/integration/DesktopEntryText.h"
#include "os/integration/DesktopTools.h"
#include "os/integration/IntegrationPlaces.h"

namespace qv {
namespace {

constexpr const char* kRefused = "explorer: Forensic Mode";

// One command of the submenu: the program's own command line before the selected paths.
struct SubmenuCommand {
  std::string_view id;
  std::string_view caption;
  std::string_view arguments;  // program arguments, in desktop-entry quoting
  bool folders;                // for folders (run once per folder), else for files (all at once)
};

// The arguments are pasted into the entries as they stand, so they must already be quoted. A
// caption doubles as the file name of a script and therefore cannot hold a "/"; an id becomes part
// of a Nemo file name and of a desktop action's group name. Changing a caption or an id changes
// those file names, and removal then no longer finds files written under the earlier ones.
constexpr SubmenuCommand kCommands[] = {
    {"open", "Open", "open", false},
    {"split-right", "Open in split right", "open --split-right", false},
    {"split-below", "Open in split below", "open --split-below", false},
    {"follow", "Open and follow", "open --follow", false},
    {"browse", "Browse", "folder", true},
    {"search-files", "Search files", "folder --search-files \"\"", true},
    {"search-contents", "Search contents", "folder --search-content \"\"", true},
    {"favorite", "Add to favorites", "favorites add", true},
};

enum class Style : std::uint8_t { Scripts, NemoActions, ServiceMenus };

struct FileManager {
  std::u16string_view name;
  Style style;
  bool configFolder;           // below the configuration folder, else the data folder
  std::u16string_view folder;  // the action folder
};

// The name is also the program looked up on PATH. The two Scripts folders end in a subfolder of
// the program's own, which removal may delete; the other two are shared with foreign actions, so
// the files there carry a "varnek-" prefix instead.
constexpr FileManager kManagers[] = {
    {u"nautilus", Style::Scripts, false, u"nautilus/scripts/Varnek"},
    {u"caja", Style::Scripts, true, u"caja/scripts/Varnek"},
    {u"nemo", Style::NemoActions, false, u"nemo/actions"},
    {u"dolphin", Style::ServiceMenus, false, u"kio/servicemenus"},
};

std::u16string folderOf(const FileManager& manager) {
  // An unknown home stays empty rather than being joined to a relative folder; entryFiles then
  // yields no files and removal skips the file manager.
  const std::u16string home = manager.configFolder ? integrationConfigHome() : integrationDataHome();
  return home.empty() ? home : joinPath(home, manager.folder);
}

// The executable for a POSIX shell: in single quotes, each quote closed, escaped and opened again.
std::string shellQuoted(std::u16string_view path) {
  // Within single quotes the shell gives no other character a meaning, so only the quote itself
  // needs care: /opt/it's becomes '/opt/it'\''s'.
  std::string quoted = "'";
  for (const char c : utf16ToUtf8(path)) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

std::string shellArguments(std::string_view arguments) {
  // Only the first pair of double quotes is replaced, so a command with a second pair would keep
  // that one unchanged.
  std::string text(arguments);
  // The empty search text is the only quoted argument of the table.
  if (const std::size_t at = text.find("\"\""); at != std::string::npos) text.replace(at, 2, "''");
  return text;
}

// A script of the Scripts menu: relative names get "./" so that a file named like an option stays a file.
std::string scriptText(std::u16string_view executablePath, const SubmenuCommand& command) {
  const std::string program = shellQuoted(executablePath);
  std::string text = "#!/bin/sh\n# Varnek: " + std::string(command.caption) +
                     ". Written by Varnek; \"varnek integration explorer disable\" removes it.\n";
  // The shell expands the list of "for f do" once, before the first round, which is why the file
  // branch may change the positional parameters inside the loop.
  text += "for f do\n  case $f in /*) ;; *) f=./$f ;; esac\n";
  if (command.folders) {
    text += "  " + program + " " + shellArguments(command.arguments) + " \"$f\"\ndone\n";
  } else {
    // Each round appends the corrected name and drops the oldest one, so the list is replaced in
    // place and keeps names with spaces whole. With a and b selected, it goes from "a b" to "b
    // ./a" and then to "./a ./b", and a single exec receives both.
    text += "  set -- \"$@\" \"$f\"\n  shift\ndone\nexec " + program + " " +
            shellArguments(command.arguments) + " \"$@\"\n";
  }
  return text;
}

std::string nemoActionText(std::u16string_view executablePath, const SubmenuCommand& command) {
  std::string text = "[Nemo Action]\nName=Varnek: " + std::string(command.caption) +
                     "\nComment=Varnek\nExec=" + utf16ToUtf8(desktopQuoted(executablePath)) + " " +
                     std::string(command.arguments) + (command.folders ? " %F" : " %F") + "\n";
  // Folder commands are offered for exactly one selected directory, file commands for any
  // selection without directories.
  text += command.folders ? "Selection=s\nExtensions=dir;\n" : "Selection=notnone\nExtensions=nodirs;\n";
  text += "Icon-Name=utilities-log-viewer\n";
  return text;
}

std::string serviceMenuText(std::u16string_view executablePath, bool folders) {
  const std::string program = utf16ToUtf8(desktopQuoted(executablePath));
  // A valid application entry that no menu shows: Dolphin reads its MimeType= and Actions=.
  std::string text =
      "[Desktop Entry]\nType=Application\nVersion=1.4\nName=Varnek\nNoDisplay=true\nExec=" + program + "\n";
  text += folders ? "MimeType=inode/directory;\n" : "MimeType=application/octet-stream;\n";
  text += "X-KDE-Submenu=Varnek\nActions=";
  // This loop and the next must filter alike: each id named in Actions= needs its own "Desktop
  // Action" group below. For files the line reads "Actions=open;split-right;split-below;follow;".
  for (const SubmenuCommand& command : kCommands)
    if (command.folders == folders) text += std::string(command.id) + ";";
  text += "\n";
  for (const SubmenuCommand& command : kCommands) {
    if (command.folders != folders) continue;
    // %f stands for a single path, so several selected folders start the program once each, while
    // %F hands over all files in one run.
    text += "\n[Desktop Action " + std::string(command.id) + "]\nName=" + std::string(command.caption) +
            "\nIcon=utilities-log-viewer\nExec=" + program + " " + std::string(command.arguments) +
            (folders ? " %f" : " %F") + "\n";
  }
  return text;
}

struct EntryFile {
  std::u16string path;
  std::string text;
  bool executable;
};

// The result depends only on the tables, the folders and the executable path, so equal input gives
// equal bytes; filesState relies on that. Scripts and Nemo get one file per command, Dolphin gets
// two files, since a MimeType= line applies to a whole file.
std::vector<EntryFile> entryFiles(const FileManager& manager, std::u16string_view executablePath) {
  const std::u16string folder = folderOf(manager);
  std::vector<EntryFile> files;
  if (folder.empty()) return files;
  switch (manager.style) {
    case Style::Scripts:
      for (const SubmenuCommand& command : kCommands)
        files.push_back(
            {joinPath(folder, utf8ToUtf16(command.caption)), scriptText(executablePath, command), true});
      break;
    case Style::NemoActions:
      for (const SubmenuCommand& command : kCommands)
        files.push_back({joinPath(folder, u"varnek-" + utf8ToUtf16(command.id) + u".nemo_action"),
                         nemoActionText(executablePath, command), false});
      break;
    case Style::ServiceMenus:
      files.push_back(
          {joinPath(folder, u"varnek-files.desktop"), serviceMenuText(executablePath, false), true});
      files.push_back(
          {joinPath(folder, u"varnek-folders.desktop"), serviceMenuText(executablePath, true), true});
      break;
  }
  return files;
}

// 0 when no file is there, 1 when all are there as this executable would write them, 2 otherwise.
std::uint8_t filesState(const std::vector<EntryFile>& files) {
  std::size_t present = 0;
  std::size_t ours = 0;
  for (const EntryFile& file : files) {
    const auto text = readFileBytes(file.path, kMaxDesktopEntryBytes);
    if (!text) continue;
    ++present;
    // The comparison is byte for byte, so another executable path or a changed template counts as
    // needing repair. With seven of eight files present and equal, present and ours are both 7,
    // and 7 is not 8, so the answer is 2.
    if (*text == file.text) ++ours;
  }
  if (present == 0) return 0;
  return ours == files.size() ? 1 : 2;
}

}  // namespace

std::vector<FileManagerEntries> fileManagerEntries(std::u16string_view executablePath) {
  std::vector<FileManagerEntries> result;
  for (const FileManager& manager : kManagers) {
    // The texts are needed only for the state; the caller gets the paths.
    const std::vector<EntryFile> files = entryFiles(manager, executablePath);
    FileManagerEntries entries{manager.name, {}, !findProgramOnPath(manager.name).empty(), filesState(files)};
    for (const EntryFile& file : files) entries.files.push_back(file.path);
    result.push_back(std::move(entries));
  }
  return result;
}

std::uint8_t explorerSubmenuState(std::u16string_view executablePath) {
  bool anyPresent = false;
  bool allOurs = true;
  bool anyCounted = false;
  for (const FileManagerEntries& entries : fileManagerEntries(executablePath)) {
    // A file manager that is neither installed nor has entries left has no say. If Nautilus is
    // found with state 1 and Dolphin is found with state 0, something is present but not all of it
    // is ours, so the result is 2.
    if (!entries.found && entries.state == 0) continue;
    anyCounted = true;
    anyPresent = anyPresent || entries.state != 0;
    allOurs = allOurs && entries.state == 1;
  }
  if (!anyCounted || !anyPresent) return 0;
  return allOurs ? 1 : 2;
}

Status registerExplorerSubmenu(std::u16string_view executablePath) {
  // Entry files are read line by line, so a line break in the path would cut the Exec line short
  // and turn the rest into a line of its own.
  if (executablePath.find_first_of(u"\r\n") != std::u16string_view::npos)
    return makeError(ErrorKind::InvalidArgument, "explorer: line break in the path");
  bool anyFound = false;
  for (const FileManager& manager : kManagers) {
    if (findProgramOnPath(manager.name).empty()) continue;
    anyFound = true;
    const std::u16string folder = folderOf(manager);
    // The guard runs before the first write for this file manager. A refusal or a failed write
    // ends the whole registration, and entries already written for earlier file managers stay in
    // place.
    if (auto allowed = mayChangeWindows(folder, kRefused); !allowed) return allowed;
    for (const EntryFile& file : entryFiles(manager, executablePath))
      if (auto written = writeDesktopEntryFile(file.path, file.text, kRefused, file.executable); !written)
        return written;
  }
  if (!anyFound)
    return makeError(ErrorKind::NotFound,
                     "explorer: no supported file manager (Nautilus, Caja, Nemo, Dolphin)");
  return ok();
}

Status removeExplorerSubmenu() {
  for (const FileManager& manager : kManagers) {
    const std::u16string folder = folderOf(manager);
    if (folder.empty()) continue;
    if (auto allowed = mayChangeWindows(folder, kRefused); !allowed) return allowed;
    // Only the paths matter here and they do not depend on the executable, so an empty one will
    // do; the texts built along with them go unused.
    for (const EntryFile& file : entryFiles(manager, u"")) (void)removeDesktopEntryFile(file.path, kRefused);
    // The scripts' own "Varnek" submenu folder goes when it is empty.
    if (manager.style == Style::Scripts) (void)::rmdir(utf16ToUtf8(folder).c_str());
  }
  return ok();
}

}  // namespace qv
