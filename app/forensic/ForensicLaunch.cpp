/*
 * Turns a small model, an executable and an optional output root, into a shell command line, a
 * verdict on whether it can be used, and a table explaining its effect. The functions keep no
 * state, and an empty output root stands for memory only throughout. Composing does not validate,
 * so callers ask forensicLaunchProblem before handing the command on.
 */
#include "app/forensic/ForensicLaunch.h"

#include <algorithm>

namespace qv {

namespace {

// Fills the root when a preset needs one and the user has typed none; it is meant to be edited.
constexpr std::u16string_view kExampleRoot = u"/media/evidence/Case";

// Space, quotes, $, backslash, ~ and anything outside ASCII are not in the set, so text holding
// them gets quoted.
bool plainShellWord(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         std::u16string_view(u"._:/=+@,-").find(c) != std::u16string_view::npos;
}

bool hasLineBreakOrTab(std::u16string_view text) {
  return text.find_first_of(u"\r\n\t") != std::u16string_view::npos;
}

}  // namespace

// Strict drops the root; the other two presets act alike, keeping a typed root and filling in the
// example for an empty one. The executable is untouched.
ForensicLaunchModel applyForensicLaunchPreset(ForensicLaunchPreset preset, ForensicLaunchModel model) {
  if (preset == ForensicLaunchPreset::strict)
    model.outputRoot.clear();
  else if (model.outputRoot.empty())
    model.outputRoot = kExampleRoot;
  return model;
}

// Flag and path are separate elements so that the path can be quoted on its own.
std::vector<std::u16string> forensicLaunchArguments(const ForensicLaunchModel& model) {
  std::vector<std::u16string> arguments{u"--forensic"};
  if (!model.outputRoot.empty()) arguments.insert(arguments.end(), {u"--output-root", model.outputRoot});
  return arguments;
}

// Empty text becomes '' so that it still counts as a word. A single quote cannot stand inside
// single quotes, so the quoting is closed, an escaped quote added and the quoting reopened: it's
// becomes 'it'\''s'.
std::u16string quoteForPosixShell(std::u16string_view text) {
  if (!text.empty() && std::all_of(text.begin(), text.end(), plainShellWord)) return std::u16string(text);
  std::u16string quoted = u"'";
  for (const char16_t c : text) {
    if (c == u'\'')
      quoted += u"'\\''";
    else
      quoted.push_back(c);
  }
  return quoted + u"'";
}

// The default executable with root "/mnt/My Case" gives: ./varnek --forensic --output-root
// '/mnt/My Case'. An empty executable is shown as varnek, although forensicLaunchProblem refuses
// it.
std::u16string composeForensicLaunchCommand(const ForensicLaunchModel& model) {
  std::u16string executable = model.executable.empty() ? u"varnek" : model.executable;
  // A bare name is the program in the shell's current folder, as the window says.
  if (executable.find(u'/') == std::u16string::npos) executable = u"./" + executable;
  std::u16string command = quoteForPosixShell(executable);
  for (const auto& argument : forensicLaunchArguments(model))
    command += u" " + (argument.starts_with(u"--") ? argument : quoteForPosixShell(argument));
  return command;
}

// Reports the first problem found; a default result means there is none.
Checked<void> forensicLaunchProblem(const ForensicLaunchModel& model) {
  if (model.executable.empty())
    return Refusal{
        u"Enter the path of varnek on the remote computer (or just varnek to run it from the current "
        u"folder)."};
  // Lets "varnek" and "/opt/varnek/varnek" through but refuses "bin/varnek", whose meaning would
  // hang on the shell's current folder.
  if (model.executable.find(u'/') != std::u16string::npos && !model.executable.starts_with(u'/'))
    return Refusal{u"The executable path must be a full path (/opt/varnek/varnek) or a bare varnek."};
  if (!model.outputRoot.empty() && !model.outputRoot.starts_with(u'/'))
    return Refusal{
        u"The output root must be a full path of an existing folder (/media/evidence/Case-0042 or "
        u"/mnt/share/Case)."};
  // Quoting would keep a line break as it is, and the command would no longer be one line.
  if (hasLineBreakOrTab(model.executable) || hasLineBreakOrTab(model.outputRoot))
    return Refusal{u"A path cannot contain tabs or line breaks."};
  return {};
}

// Only the presence of the root and its text change the rows; the executable plays no part.
std::vector<std::pair<std::u16string, std::u16string>> forensicModeSummary(const ForensicLaunchModel& model) {
  const bool root = !model.outputRoot.empty();
  return {
      {u"Mode", root ? u"Forensic Mode - Restricted Output" : u"Forensic Mode - Memory Only"},
      {u"Writes there?",
       root ? u"Only the Evidence, reports and exports you ask for - Varnek's own state stays in "
              u"memory"
            : u"No - Varnek keeps its own state in memory and saves nothing on that computer"},
      {u"Where?", root
                      ? u"Only below " + model.outputRoot + u" (an existing folder - Varnek never creates it)"
                      : u"Nowhere - start with an output root to save Evidence and reports"},
      {u"AI clients (MCP)",
       u"Only while you allow AI access there; MCP over HTTP only if you turn it on in the session"},
      {u"Your changes",
       u"Session only - settings, AI access rules, Saved Searches, alerts and formats last until "
       u"Varnek closes"},
      {u"AI access", u"Exactly what you allow there - Forensic Mode grants no more"},
      {u"Not promised",
       u"That the computer writes nothing - the system, drivers and security software still write"},
  };
}

}  // namespace qv
