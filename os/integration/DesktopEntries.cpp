/*
 * Builds, reads and removes two desktop entry files: one in the applications folder, which serves
 * both the log file association and the menu item, and one on the desktop. The files are the only
 * record of state: the MimeType, NoDisplay and Actions keys written here are read back later to
 * tell which parts are present. Changes to the application entry go through writeApplicationEntry,
 * which rebuilds the whole text, so callers first read from disk the part they are not changing
 * and pass it back in. The functions that take a kind only route to the others.
 */
#include "os/integration/DesktopEntries.h"

#include <optional>

#include "core/files/FileHelpers.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "os/integration/DesktopEntryText.h"
#include "os/integration/DesktopTools.h"
#include "os/integration/IntegrationPlaces.h"

namespace qv {
namespace {

// The log types a file manager offers "Open with Varnek" for.
constexpr std::string_view kLogTypes =
    "text/plain;text/x-log;application/x-log;text/csv;application/json;application/x-ndjson;application/xml;"
    "text/xml;application/gzip;application/x-gzip;application/x-bzip2;application/x-xz;application/zstd;"
    "application/zip;application/vnd.ms-windows-event-log;";

// The tasks of the entry: the program's own commands.
struct EntryTask {
  // Written twice, in the Actions= list and in the [Desktop Action ...] header; the two must match
  // for a desktop to find the task.
  std::string_view id;
  std::string_view name;
  std::string_view arguments;
};
constexpr EntryTask kTasks[] = {
    {"open-file", "Open File\u2026", "ui open-dialog"},
    {"open-folder", "Open Folder\u2026", "ui folder-dialog"},
    {"settings", "Settings", "settings"},
};

// The path must hold no line break, because it lands on Exec= lines. For /opt/varnek the main line
// is Exec="/opt/varnek" open %F, while a shortcut gets the quoted path alone, as it is started
// without files.
std::string entryText(std::u16string_view executablePath, bool openWith, bool menu, bool shortcut,
                      bool tasks) {
  const std::string program = utf16ToUtf8(desktopQuoted(executablePath));
  std::string text =
      "[Desktop Entry]\nType=Application\nVersion=1.4\nName=Varnek\nGenericName=Log Viewer\n"
      "Comment=Fast native viewer and monitor for huge log files\nIcon=utilities-log-viewer\nTerminal=false\n"
      "Categories=System;Monitor;\nStartupNotify=true\nStartupWMClass=varnek\n";
  text += "Exec=" + (shortcut ? program : utf16ToUtf8(openWithCommand(executablePath))) + "\n";
  if (openWith) text += "MimeType=" + std::string(kLogTypes) + "\n";
  if (!menu) text += "NoDisplay=true\n";
  // The task groups have to come last: a key written after one of their headers would belong to
  // that task and not to the main group.
  if (!tasks) return text;
  text += "Actions=";
  for (const EntryTask& task : kTasks) text += std::string(task.id) + ";";
  text += "\n";
  for (const EntryTask& task : kTasks) {
    text += "\n[Desktop Action " + std::string(task.id) + "]\nName=" + std::string(task.name) +
            "\nExec=" + program + " " + std::string(task.arguments) + "\n";
  }
  return text;
}

bool hasLineBreak(std::u16string_view path) {
  return path.find_first_of(u"\r\n") != std::u16string_view::npos;
}

// Whether the entry at `path` offers the tasks; a new entry offers them until the window says otherwise.
bool offersTasks(std::u16string_view path) {
  // A failed read, whatever its cause, is treated like a missing entry.
  auto read = readFileBytes(path, kMaxDesktopEntryBytes);
  return !read || desktopEntryValue(*read, "Actions").has_value();
}

// The text is replaced as a whole, so keys that someone added to the entry by hand do not survive
// a change of either part.
Status writeApplicationEntry(std::u16string_view executablePath, bool openWith, bool menu,
                             const char* refusedContext = "open-with: Forensic Mode",
                             std::optional<bool> tasks = std::nullopt) {
  const std::u16string path = applicationEntryPath();
  // Has to run before the write below, because the answer comes from the file that is about to be
  // replaced.
  if (!tasks && !path.empty()) tasks = offersTasks(path);
  // Removal is decided before the path is looked at, which lets removeApplicationEntry pass an
  // empty executable. A line break would end the Exec= line and turn the rest of the path into a
  // line of its own, so such a path is refused.
  Status done = !openWith && !menu ? removeDesktopEntryFile(path, refusedContext)
                : hasLineBreak(executablePath)
                    ? Status(makeError(ErrorKind::InvalidArgument, "open-with: line break in the path"))
                    : writeDesktopEntryFile(
                          path, applicationEntryText(executablePath, openWith, menu, tasks.value_or(true)),
                          refusedContext);
  // The outcome of the refresh is not reported: a desktop without the tool still counts the change
  // as done.
  if (done) refreshDesktopDatabase(path.substr(0, path.rfind(u'/')));
  return done;
}

}  // namespace

std::u16string openWithCommand(std::u16string_view executablePath) {
  return desktopQuoted(executablePath) + u" open %F";
}

std::u16string applicationEntryPath() {
  const std::u16string home = integrationDataHome();
  return home.empty() ? home : joinPath(joinPath(home, u"applications"), kDesktopEntryName);
}

std::u16string desktopShortcutPath() {
  const std::u16string folder = integrationDesktopFolder();
  return folder.empty() ? folder : joinPath(folder, kDesktopEntryName);
}

std::string applicationEntryText(std::u16string_view executablePath, bool openWith, bool menu, bool tasks) {
  return entryText(executablePath, openWith, menu, false, tasks);
}

// Also 0 when the entry exists without MimeType=, as one made only for the menu does. The text is
// filled whenever the target is not 0, so testing the target first keeps an empty optional from
// being dereferenced.
std::uint8_t openWithState(std::u16string_view executablePath) {
  std::optional<std::string> text;
  const std::uint8_t target = desktopEntryTarget(applicationEntryPath(), executablePath, &text);
  if (target == 0 || !desktopEntryValue(*text, "MimeType")) return 0;
  return target;
}

// Reads the same file as openWithState by another key: an entry for this executable with MimeType=
// and NoDisplay=true gives 1 there and 0 here.
std::uint8_t menuEntryState(std::u16string_view executablePath) {
  std::optional<std::string> text;
  const std::uint8_t target = desktopEntryTarget(applicationEntryPath(), executablePath, &text);
  if (target == 0 || desktopEntryValue(*text, "NoDisplay") == "true") return 0;
  return target;
}

std::uint8_t desktopShortcutState(std::u16string_view executablePath) {
  return desktopEntryTarget(desktopShortcutPath(), executablePath);
}

// A menu part in state 2 counts as present, so it is kept and, sharing the one Exec= line, starts
// this executable from now on. With no entry before, the menu state is 0 and the new file is
// hidden from menus.
Status registerOpenWithVerb(std::u16string_view executablePath) {
  return writeApplicationEntry(executablePath, true, menuEntryState(executablePath) != 0);
}

Status removeOpenWithVerb(std::u16string_view executablePath) {
  return writeApplicationEntry(executablePath, false, menuEntryState(executablePath) != 0);
}

Status createMenuEntry(std::u16string_view executablePath) {
  return writeApplicationEntry(executablePath, openWithState(executablePath) != 0, true);
}

Status removeMenuEntry(std::u16string_view executablePath) {
  return writeApplicationEntry(executablePath, openWithState(executablePath) != 0, false);
}

Status removeApplicationEntry() {
  return writeApplicationEntry(u"", false, false);
}

Status createDesktopShortcut(std::u16string_view executablePath) {
  if (hasLineBreak(executablePath))
    return makeError(ErrorKind::InvalidArgument, "shortcut: line break in the path");
  // The menu flag is set here only to leave out NoDisplay=true; the final argument makes the file
  // executable.
  return writeDesktopEntryFile(desktopShortcutPath(), entryText(executablePath, false, true, true, true),
                               "shortcut: Forensic Mode", true);
}

std::u16string shortcutPath(std::uint8_t kind) {
  if (kind == kShortcutMenu) return applicationEntryPath();
  if (kind == kShortcutDesktop) return desktopShortcutPath();
  return {};
}

Status createShortcut(std::uint8_t kind, std::u16string_view executablePath) {
  if (kind == kShortcutMenu) return createMenuEntry(executablePath);
  if (kind == kShortcutDesktop) return createDesktopShortcut(executablePath);
  return makeError(ErrorKind::NotFound, "shortcut: no such place on this desktop");
}

// A kind without a place succeeds here although createShortcut refuses it, since there is nothing
// to delete.
Status deleteShortcut(std::uint8_t kind, std::u16string_view executablePath) {
  if (kind == kShortcutMenu) return removeMenuEntry(executablePath);
  if (kind == kShortcutDesktop) return removeDesktopShortcut();
  return ok();
}

std::uint8_t shortcutState(std::uint8_t kind, std::u16string_view executablePath) {
  if (kind == kShortcutMenu) return menuEntryState(executablePath);
  if (kind == kShortcutDesktop) return desktopShortcutState(executablePath);
  return 0;
}

// Asks for the key alone, whichever program the entry starts. An unreadable entry offers nothing
// here, while offersTasks answers true for it.
bool jumpListOffered() {
  const std::u16string path = applicationEntryPath();
  if (path.empty()) return false;
  auto read = readFileBytes(path, kMaxDesktopEntryBytes);
  return read && desktopEntryValue(*read, "Actions").has_value();
}

Status updateJumpList(std::u16string_view executablePath, bool offerTasks) {
  // Only an entry that starts this program carries its tasks: an absent entry is not made for them, and
  // one that starts another copy waits for Repair.
  if (desktopEntryTarget(applicationEntryPath(), executablePath) != 1) return ok();
  if (jumpListOffered() == offerTasks) return ok();
  return writeApplicationEntry(executablePath, openWithState(executablePath) != 0,
                               menuEntryState(executablePath) != 0, "jumplist: Forensic Mode", offerTasks);
}

Status removeDesktopShortcut() {
  return removeDesktopEntryFile(desktopShortcutPath(), "shortcut: Forensic Mode");
}

}  // namespace qv
