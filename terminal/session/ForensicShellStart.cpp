#include "terminal/session/ForensicShellStart.h"

#include <algorithm>

namespace qv {

const std::vector<std::pair<std::string_view, std::string_view>> kHistoryOffVariables = {
    {"LESSHISTFILE", "-"},               // less: "-" keeps no history file
    {"NODE_REPL_HISTORY", ""},           // node: empty keeps no history file
    {"PYTHON_HISTORY", "/dev/null"},     // python 3.13 and later
    {"MYSQL_HISTFILE", "/dev/null"},     // mysql and mariadb clients
    {"PSQL_HISTORY", "/dev/null"},       // psql
    {"SQLITE_HISTORY", "/dev/null"},     // sqlite3
    {"REDISCLI_HISTFILE", "/dev/null"},  // redis-cli
};

namespace {

// A value inside single quotes for sh and fish (neither has a quote inside these values).
std::string quoted(std::string_view value) {
  return "'" + std::string(value) + "'";
}

// `readStartFiles` false (--norc or --noprofile asked for a clean shell): only the history lines, as
// --rcfile takes the place of the start files bash would otherwise read.
std::string bashStartFile(bool login, bool readStartFiles) {
  std::string text = readStartFiles
                         ? "# Varnek Forensic Mode: your start files first, then no history file.\n"
                         : "# Varnek Forensic Mode: no start files, no history file.\n";
  text += "# Nothing of this file is on disk.\n";
  if (readStartFiles && login) {
    text +=
        "[ -r /etc/profile ] && . /etc/profile\n"
        "for __varnek_file in ~/.bash_profile ~/.bash_login ~/.profile; do\n"
        "  if [ -r \"$__varnek_file\" ]; then . \"$__varnek_file\"; break; fi\n"
        "done\n"
        "unset __varnek_file\n";
  } else if (readStartFiles) {
    text += "[ -r ~/.bashrc ] && . ~/.bashrc\n";
  }
  // Unset, bash writes no history file and "history -a" in a prompt command does nothing; read-only,
  // nothing run later sets one again.
  text += "unset HISTFILE\nreadonly HISTFILE\n";
  for (const auto& [name, value] : kHistoryOffVariables)
    text += "export " + std::string(name) + "=" + quoted(value) + "\n";
  return text;
}

std::string fishInitCommand() {
  // Run after fish's configuration; an empty session name keeps the history in memory only.
  std::string text = "set -g fish_history ''";
  for (const auto& [name, value] : kHistoryOffVariables)
    text += "; set -gx " + std::string(name) + " " + quoted(value);
  return text;
}

bool isLoginSwitch(std::string_view argument) {
  return argument == "-l" || argument == "--login";
}

}  // namespace

HistoryShell historyShellOf(std::string_view executable) {
  const std::size_t slash = executable.rfind('/');
  std::string_view name = slash == std::string_view::npos ? executable : executable.substr(slash + 1);
  if (name.starts_with('-')) name.remove_prefix(1);
  if (name == "bash") return HistoryShell::Bash;
  if (name == "fish") return HistoryShell::Fish;
  if (name == "zsh") return HistoryShell::Zsh;
  return HistoryShell::Other;
}

ForensicShellStart forensicShellStart(std::vector<std::string> argv, bool descriptorPassed) {
  ForensicShellStart start;
  const HistoryShell kind = argv.empty() ? HistoryShell::Other : historyShellOf(argv[0]);
  if (kind == HistoryShell::Fish) {
    argv.insert(argv.begin() + 1, {"--init-command", fishInitCommand()});
    start.historyInMemory = true;
  } else if (kind == HistoryShell::Bash && descriptorPassed) {
    // Options of bash's own come first; a login shell reads the login files from the start file, as a
    // login shell given --rcfile would read none of it.
    const bool login = std::any_of(argv.begin() + 1, argv.end(), isLoginSwitch);
    // Dropped from the command line (bash would ignore --rcfile after --norc), kept in the start file.
    const bool noStartFiles = std::any_of(argv.begin() + 1, argv.end(), [login](const std::string& a) {
      return a == (login ? "--noprofile" : "--norc");
    });
    std::vector<std::string> rest;
    for (std::size_t i = 1; i < argv.size(); ++i)
      if (!isLoginSwitch(argv[i]) && argv[i] != "--norc" && argv[i] != "--noprofile") rest.push_back(argv[i]);
    std::vector<std::string> started{argv[0], "--rcfile", "/dev/fd/" + std::to_string(kStartFileDescriptor)};
    started.insert(started.end(), rest.begin(), rest.end());
    argv = std::move(started);
    start.startFile = bashStartFile(login, !noStartFiles);
    start.historyInMemory = true;
  }
  start.argv = std::move(argv);
  return start;
}

}  // namespace qv
