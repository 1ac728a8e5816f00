/*
 * Reads, writes and removes the user's desktop autostart entry, a small text file below the
 * configuration folder. No state is kept between calls: the path is worked out from the
 * environment and the file read anew each time. The writer and the state check must agree on how
 * the executable is quoted, so both go through desktopQuoted; a change there makes entries written
 * earlier read as NeedsRepair if their quoted form differs. When no configuration folder can be
 * found the path is empty, and each function that uses it handles that case itself.
 */
#include "cli/commands/AutostartEntry.h"

#include <cstdlib>

#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/text/PathText.h"
#include "core/text/Utf.h"

namespace qv {
namespace {

constexpr std::uint64_t kMaxEntryBytes = 65'536;
constexpr std::string_view kExecKey = "Exec=";

// XDG_CONFIG_HOME counts only when it is an absolute path; a relative or empty value falls back to
// .config below HOME. Without HOME the result is empty, which autostartEntryPath passes on.
std::u16string configHome() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return utf8ToUtf16(xdg);
  const char* home = std::getenv("HOME");
  return home ? joinPath(utf8ToUtf16(home), u".config") : std::u16string();
}

// Finds the first line that begins with key and returns the rest of it as a view into text, so
// text must outlive the result. With the key "Hidden=", the line "Hidden=true" gives "true". A
// missing key and an empty value both give an empty view.
std::string_view lineValue(std::string_view text, std::string_view key) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (line.starts_with(key)) return line.substr(key.size());
    start = end + 1;
  }
  return {};
}

// The executable as the first word of an Exec line: in double quotes, with the characters the
// desktop entry format reserves escaped, so that a path holding them cannot change what is run.
std::u16string desktopQuoted(std::u16string_view path) {
  std::u16string quoted = u"\"";
  for (const char16_t c : path) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    // A percent sign starts a field code in an Exec line, so a literal one is doubled:
    // /opt/50%/varnek becomes "/opt/50%%/varnek", quotes included.
    if (c == u'%') quoted += u'%';
    quoted += c;
  }
  quoted += u'"';
  return quoted;
}

}  // namespace

std::u16string_view autostartStateName(AutostartState state) {
  switch (state) {
    case AutostartState::Registered:
      return u"registered";
    case AutostartState::NeedsRepair:
      return u"needs-repair";
    case AutostartState::DisabledByUser:
      return u"disabled-by-user";
    case AutostartState::Absent:
      break;
  }
  return u"absent";
}

std::u16string_view autostartStateText(AutostartState state) {
  switch (state) {
    case AutostartState::Registered:
      return u"Installed";
    case AutostartState::NeedsRepair:
      return u"Needs repair (points to another Varnek.exe)";
    case AutostartState::DisabledByUser:
      return u"Disabled in Windows (Task Manager > Startup)";
    case AutostartState::Absent:
      break;
  }
  return u"Not installed";
}

std::u16string autostartEntryPath() {
  const std::u16string home = configHome();
  return home.empty() ? std::u16string() : joinPath(joinPath(home, u"autostart"), u"varnek.desktop");
}

AutostartState autostartState(std::u16string_view executablePath) {
  return desktopEntryState(autostartEntryPath(), executablePath);
}

AutostartState desktopEntryState(std::u16string_view entryPath, std::u16string_view executablePath) {
  if (entryPath.empty()) return AutostartState::Absent;
  const auto text = readFileBytes(entryPath, kMaxEntryBytes);
  // A file that cannot be read is treated like one that is not there.
  if (!text) return AutostartState::Absent;
  // Tested before the program, so a switched-off entry is DisabledByUser even if it starts another
  // executable.
  if (lineValue(*text, "Hidden=") == "true" || lineValue(*text, "X-GNOME-Autostart-enabled=") == "false") {
    return AutostartState::DisabledByUser;
  }
  const std::string program = utf16ToUtf8(desktopQuoted(executablePath));
  const std::string_view exec = lineValue(*text, kExecKey);
  // The quoted program must be the whole value or be followed by a space. For /opt/varnek the
  // quoted form has 13 characters, so in "/opt/varnek" --autostart --tray the character at index
  // 13 is the space and the entry is ours. The arguments after it are not compared.
  const bool ours =
      exec.starts_with(program) && (exec.size() == program.size() || exec[program.size()] == ' ');
  return ours ? AutostartState::Registered : AutostartState::NeedsRepair;
}

std::u16string autostartCommandLine(std::u16string_view executablePath, std::uint8_t windowState) {
  std::u16string line = desktopQuoted(executablePath);
  line += u" --autostart";
  if (windowState == 2) line += u" --tray";
  if (windowState == 1) line += u" --minimized";
  return line;
}

Status writeAutostartEntry(std::u16string_view commandLine) {
  const std::u16string path = autostartEntryPath();
  if (path.empty()) return makeError(ErrorKind::NotFound, "autostart: no configuration folder");
  // One line per key: a line break would let the path add keys of its own.
  if (commandLine.find_first_of(u"\r\n") != std::u16string_view::npos) {
    return makeError(ErrorKind::InvalidArgument, "autostart: line break in the command line");
  }
  // The autostart folder may not exist yet for this user, and the file cannot be created without
  // it.
  if (auto made = ensureDirectory(joinPath(configHome(), u"autostart")); !made) return made;
  std::string text = "[Desktop Entry]\nType=Application\nName=Varnek\n";
  text += kExecKey;
  text += utf16ToUtf8(commandLine);
  text += "\nX-GNOME-Autostart-enabled=true\n";
  // The text is complete in itself, so nothing of an earlier entry, such as a Hidden=true line, is
  // carried over.
  return writeFileAtomic(path, text);
}

Status removeAutostartEntry() {
  const std::u16string path = autostartEntryPath();
  // Without a configuration folder there can be no entry to delete, which counts as success,
  // whereas writing reports NotFound.
  if (path.empty()) return ok();
  return deleteFileChecked(path);
}

}  // namespace qv
