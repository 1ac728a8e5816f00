#pragma once
// The argument vector and the environment a terminal's program is started with.

#include <string>
#include <string_view>
#include <vector>

#include "terminal/session/ProgramLaunch.h"

namespace qv {

// Splits a profile's argument text into words as a shell would split plain words, without any of its
// expansions: blanks separate, double and single quotes group, a backslash takes the next character.
std::vector<std::string> splitArgumentText(std::u16string_view text);

// argv: the executable, the arguments, then the words of the extra argument text.
std::vector<std::string> launchArguments(const ProgramLaunch& launch);

// The program's own environment in its order without any TERM_PROGRAM or TERM entry, with
// "TERM_PROGRAM=Varnek" inserted before the first name that sorts after it (ignoring case) and the
// terminal type the screen understands.
std::vector<std::string> terminalEnvironment(const std::vector<std::string>& own);

// The environment without any history file of the shells and tools the terminal offers: an empty
// HISTFILE (bash, zsh, ksh, mksh), SAVEHIST=0 (zsh), an empty fish_history (fish) and the REPLs' and
// less's history variables replace whatever was set. A shell's start files may still set their own:
// forensicShellStart applies the settings again after them where the shell allows it.
std::vector<std::string> withoutShellHistory(const std::vector<std::string>& own);

// The environment of a program started now: the terminal's (`terminal`) or the program's own. In a
// Forensic Mode session without shell history files.
std::vector<std::string> launchEnvironment(bool terminal);

// In a Forensic Mode session, the write record's line for the shell `executable`: its history kept in
// memory only when `inMemory` (its start files cannot set a history file), else that its start files
// decide.
void recordShellHistory(std::u16string_view executable, bool inMemory);

// A path of 1 to 4,095 characters without NUL that names an existing folder.
bool isUsableWorkingDirectory(std::u16string_view path);

}  // namespace qv
