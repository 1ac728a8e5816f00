#include "terminal/session/LaunchText.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/forensic/ForensicSession.h"
#include "core/text/utf/Utf.h"
#include "terminal/session/ForensicShellStart.h"

extern char** environ;

namespace qv {
namespace {

constexpr std::string_view kTermProgramEntry = "TERM_PROGRAM=Varnek";
constexpr std::string_view kTermProgramName = "TERM_PROGRAM";
// The screen answers and understands xterm's sequences, whatever terminal started the program.
constexpr std::string_view kTermEntry = "TERM=xterm-256color";
constexpr std::size_t kMaxPathUnits = 4095;

bool hasName(std::string_view entry, std::string_view name) {
  return entry.size() > name.size() && entry[name.size()] == '=' &&
         ::strncasecmp(entry.data(), name.data(), name.size()) == 0;
}

// The entry's name: the text before the first "=" after its first character.
std::string_view entryName(std::string_view entry) {
  const auto equals = entry.find('=', 1);
  return entry.substr(0, equals == std::string_view::npos ? entry.size() : equals);
}

int compareIgnoringCase(std::string_view a, std::string_view b) {
  const int result = ::strncasecmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (result != 0) return result;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

std::vector<std::string> splitArgumentText(std::u16string_view text) {
  const std::string utf8 = utf16ToUtf8(text);
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else if (c == '\\' && quote == '"' && i + 1 < utf8.size()) {
        word += utf8[++i];
      } else {
        word += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      inWord = true;
      if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '\\' && i + 1 < utf8.size()) {
        word += utf8[++i];
      } else {
        word += c;
      }
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::vector<std::string> launchArguments(const ProgramLaunch& launch) {
  std::vector<std::string> argv{utf16ToUtf8(launch.executable)};
  for (const auto& argument : launch.arguments) argv.push_back(utf16ToUtf8(argument));
  for (auto& word : splitArgumentText(launch.extraArguments)) argv.push_back(std::move(word));
  return argv;
}

std::vector<std::string> terminalEnvironment(const std::vector<std::string>& own) {
  std::vector<std::string> result;
  result.reserve(own.size() + 2);
  bool inserted = false;
  for (const auto& entry : own) {
    if (hasName(entry, kTermProgramName) || hasName(entry, "TERM")) continue;
    if (!inserted && !entry.empty() && entry[0] != '=' &&
        compareIgnoringCase(entryName(entry), kTermProgramName) > 0) {
      result.emplace_back(kTermProgramEntry);
      inserted = true;
    }
    result.push_back(entry);
  }
  if (!inserted) result.emplace_back(kTermProgramEntry);
  result.emplace_back(kTermEntry);
  return result;
}

std::vector<std::string> withoutShellHistory(const std::vector<std::string>& own) {
  // Names compared exactly: the shells and tools read them so.
  std::vector<std::pair<std::string_view, std::string_view>> replaced = {
      {"HISTFILE", ""}, {"SAVEHIST", "0"}, {"fish_history", ""}};
  replaced.insert(replaced.end(), kHistoryOffVariables.begin(), kHistoryOffVariables.end());
  std::vector<std::string> result;
  result.reserve(own.size() + replaced.size());
  for (const auto& entry : own) {
    const std::string_view name = entryName(entry);
    if (std::any_of(replaced.begin(), replaced.end(), [&](const auto& pair) { return pair.first == name; }))
      continue;
    result.push_back(entry);
  }
  for (const auto& [name, value] : replaced) result.push_back(std::string(name) + "=" + std::string(value));
  return result;
}

void recordShellHistory(std::u16string_view executable, bool inMemory) {
  if (!forensicSession().active) return;
  if (inMemory) {
    recordForensicWrite(OutputKind::File, OutputPlace::KeptInMemory, u"Shell history", executable);
  } else {
    // Started with the history variables cleared, but its start files run after and may set a file.
    recordForensicWrite(OutputKind::File, OutputPlace::Allowed,
                        u"Shell history (the shell's own start files decide)", executable);
  }
}

std::vector<std::string> launchEnvironment(bool terminal) {
  std::vector<std::string> own;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) own.emplace_back(*entry);
  if (terminal) own = terminalEnvironment(own);
  if (!forensicSession().active) return own;
  return withoutShellHistory(own);
}

bool isUsableWorkingDirectory(std::u16string_view path) {
  if (path.empty() || path.size() > kMaxPathUnits || path.find(u'\0') != std::u16string_view::npos)
    return false;
  struct stat info {};
  return ::stat(utf16ToUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace qv
