#include "os/integration/AutostartEntry.h"

#include <utility>

#include "core/files/FileHelpers.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "os/integration/DesktopEntryText.h"
#include "os/integration/IntegrationPlaces.h"

namespace qv {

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
      return u"Needs repair (points to another Varnek executable)";
    case AutostartState::DisabledByUser:
      return u"Disabled in the desktop's autostart settings";
    case AutostartState::Absent:
      break;
  }
  return u"Not installed";
}

std::u16string_view integrationStateName(std::uint8_t state) {
  return autostartStateName(static_cast<AutostartState>(state));
}

std::u16string_view integrationStateDescription(std::uint8_t state) {
  return autostartStateText(static_cast<AutostartState>(state));
}

std::u16string_view startModeName(std::uint8_t mode) {
  if (mode == 2) return u"tray";
  if (mode == 1) return u"minimized";
  return u"normal";
}

std::u16string autostartEntryPath() {
  const std::u16string home = integrationConfigHome();
  return home.empty() ? std::u16string() : joinPath(joinPath(home, u"autostart"), u"varnek.desktop");
}

AutostartState autostartState(std::u16string_view executablePath) {
  return desktopEntryState(autostartEntryPath(), executablePath);
}

AutostartState desktopEntryState(std::u16string_view entryPath, std::u16string_view executablePath) {
  std::optional<std::string> text;
  const std::uint8_t target = desktopEntryTarget(entryPath, executablePath, &text);
  if (target == 0) return AutostartState::Absent;
  if (target == 2) return AutostartState::NeedsRepair;
  if (desktopEntryValue(*text, "Hidden") == "true" ||
      desktopEntryValue(*text, "X-GNOME-Autostart-enabled") == "false")
    return AutostartState::DisabledByUser;
  return AutostartState::Registered;
}

std::optional<std::uint8_t> readAutostartMode() {
  const auto text = readFileBytes(autostartEntryPath(), kMaxDesktopEntryBytes);
  if (!text) return std::nullopt;
  const std::string exec = desktopEntryValue(*text, "Exec").value_or(std::string());
  if (exec.find(" --tray") != std::string::npos) return 2;
  if (exec.find(" --minimized") != std::string::npos) return 1;
  return 0;
}

std::u16string autostartCommand(std::u16string_view executablePath, std::uint8_t windowState) {
  std::u16string line = desktopQuoted(executablePath);
  line += u" --autostart";
  if (windowState == 2) line += u" --tray";
  if (windowState == 1) line += u" --minimized";
  return line;
}

std::string rewrittenAutostartText(std::string_view existing, std::string_view exec) {
  const std::pair<std::string_view, std::string_view> owned[] = {
      {"Type", "Application"}, {"Name", "Varnek"}, {"Exec", exec}};
  const auto ownedKeyOf = [&](std::string_view line) -> int {
    for (int i = 0; i < 3; ++i) {
      std::string_view rest = line;
      if (!rest.starts_with(owned[i].first)) continue;
      rest.remove_prefix(owned[i].first.size());
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      if (rest.starts_with('=')) return i;
    }
    return -1;
  };
  std::string out;
  bool written[3] = {false, false, false};
  bool mainGroup = false;
  bool sawMainGroup = false;
  // The keys not yet written go at the end of the main group, before the next group.
  const auto closeMainGroup = [&] {
    for (int i = 0; i < 3; ++i) {
      if (written[i]) continue;
      out.append(owned[i].first).append("=").append(owned[i].second).append("\n");
      written[i] = true;
    }
  };
  std::size_t start = 0;
  while (start < existing.size()) {
    std::size_t end = existing.find('\n', start);
    if (end == std::string_view::npos) end = existing.size();
    const std::string_view line = existing.substr(start, end - start);
    start = end + 1;
    if (line.starts_with('[')) {
      if (mainGroup) closeMainGroup();
      mainGroup = line == "[Desktop Entry]" && !sawMainGroup;
      sawMainGroup = sawMainGroup || mainGroup;
    } else if (const int key = mainGroup ? ownedKeyOf(line) : -1; key >= 0) {
      if (!written[key]) out.append(owned[key].first).append("=").append(owned[key].second).append("\n");
      written[key] = true;
      continue;
    }
    out.append(line).append("\n");
  }
  if (mainGroup) closeMainGroup();
  // Not an entry at all: the program's own, as a first registration writes it.
  if (!sawMainGroup) {
    out = "[Desktop Entry]\nType=Application\nName=Varnek\nExec=";
    out.append(exec).append("\nX-GNOME-Autostart-enabled=true\n");
  }
  return out;
}

Status writeAutostart(std::u16string_view executablePath, std::uint8_t mode) {
  return writeAutostartEntry(autostartCommand(executablePath, mode));
}

Status writeAutostartEntry(std::u16string_view commandLine) {
  // One line per key: a line break would let the path add keys of its own.
  if (commandLine.find_first_of(u"\r\n") != std::u16string_view::npos)
    return makeError(ErrorKind::InvalidArgument, "autostart: line break in the command line");
  const std::u16string path = autostartEntryPath();
  // The user's own keys stay, above all Hidden=true or X-GNOME-Autostart-enabled=false: a switch the
  // user turned off in the desktop's settings is never turned on again by a rewrite.
  std::string existing;
  if (!path.empty()) {
    auto read = readFileBytes(path, kMaxDesktopEntryBytes);
    if (read) {
      existing = std::move(*read);
    } else if (read.error().kind != ErrorKind::NotFound) {
      return read.error();
    }
  }
  return writeDesktopEntryFile(path, rewrittenAutostartText(existing, utf16ToUtf8(commandLine)),
                               "autostart: Forensic Mode");
}

Status removeAutostart() {
  return removeDesktopEntryFile(autostartEntryPath(), "autostart: Forensic Mode");
}

}  // namespace qv
