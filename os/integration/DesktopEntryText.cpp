/*
 * Handles desktop entries at the level of text and single files. Quoting and recognition belong
 * together: an entry counts as this program's only if its Exec value begins with exactly what
 * desktopQuoted produces, so a change to the quoting makes entries written earlier look like
 * another program's. Writing and removing both ask mayChangeWindows before they touch the disk.
 */
#include "os/integration/DesktopEntryText.h"

#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "os/integration/IntegrationPlaces.h"

namespace qv {

// Two kinds of escape: a backslash inside the double quotes, and a doubled percent sign because a
// single one starts a field code such as %F. The path /opt/50%/a$b becomes "/opt/50%%/a\$b".
std::u16string desktopQuoted(std::u16string_view path) {
  std::u16string quoted = u"\"";
  for (const char16_t c : path) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    if (c == u'%') quoted += u'%';
    quoted += c;
  }
  quoted += u'"';
  return quoted;
}

std::optional<std::string> desktopEntryValue(std::string_view text, std::string_view key) {
  bool mainGroup = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.starts_with('[')) {
      mainGroup = line == "[Desktop Entry]";
      continue;
    }
    // A prefix match is not enough: for the key Name, the line Name[de]=... passes here but leaves
    // [de]=..., which the test for the equals sign below rejects.
    if (!mainGroup || !line.starts_with(key)) continue;
    std::string_view rest = line.substr(key.size());
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (!rest.starts_with('=')) continue;
    rest.remove_prefix(1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return std::string(rest);
  }
  return std::nullopt;
}

bool commandStartsWithExe(std::string_view command, std::u16string_view executablePath) {
  const std::string program = utf16ToUtf8(desktopQuoted(executablePath));
  // The closing quote is part of the prefix, so /opt/varnek does not match "/opt/varnek2". An
  // unquoted Exec value never matches.
  return command.starts_with(program) && (command.size() == program.size() || command[program.size()] == ' ');
}

std::uint8_t desktopEntryTarget(std::u16string_view path, std::u16string_view executablePath,
                                std::optional<std::string>* text) {
  if (path.empty()) return 0;
  auto read = readFileBytes(path, kMaxDesktopEntryBytes);
  if (!read) return 0;
  const bool ours =
      commandStartsWithExe(desktopEntryValue(*read, "Exec").value_or(std::string()), executablePath);
  // Moves the bytes out, so it must stay after the Exec check that reads them.
  if (text != nullptr) *text = std::move(*read);
  return ours ? 1 : 2;
}

Status writeDesktopEntryFile(std::u16string_view path, std::string_view text, const char* refusedContext,
                             bool executable) {
  if (path.empty()) return makeError(ErrorKind::NotFound, "desktop entry: no home folder");
  // Asked before the folder is made, so a refusal leaves no new directory behind.
  if (auto allowed = mayChangeWindows(path, refusedContext); !allowed) return allowed;
  if (auto made = ensureDirectory(path.substr(0, path.rfind(u'/'))); !made) return made;
  return writeFileAtomic(path, text, executable ? 0755 : 0644);
}

Status removeDesktopEntryFile(std::u16string_view path, const char* refusedContext) {
  if (path.empty()) return ok();
  if (auto allowed = mayChangeWindows(path, refusedContext); !allowed) return allowed;
  return deleteFileChecked(path);
}

}  // namespace qv
