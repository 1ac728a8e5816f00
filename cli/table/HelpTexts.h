/*
 * Supplies fixed prose for command help as compile-time views over string literals, so reading one
 * allocates nothing and the characters live as long as the process. commandHelp in HelpText.cpp
 * appends a row's helpText verbatim, with one blank line before it and the "Runs:" line after it.
 * A text therefore starts without a newline and ends with exactly one, and its lines are wrapped
 * by hand because nothing reflows them.
 */
#pragma once
// The help texts of the command rows, printed under the options of their command help.

#include <string_view>

namespace qv::cli::help {

// The offset example uses the binary sizes of the value syntax: 8GB is 8 * 1024^3 = 8589934592. In
// the last example -odd-name.log begins with a dash, so without the "--" before it the name would
// be read as options.
inline constexpr std::u16string_view kOpen =
    u"Examples:\n"
    u"  varnek app.log                       (same as: varnek open app.log)\n"
    u"  varnek open a.log b.log --paused\n"
    u"  varnek open session.fix --format fix\n"
    u"  varnek open server.log --line 150000\n"
    u"  varnek open huge.log --offset 8GB\n"
    u"  varnek open api.log --search ERROR\n"
    u"  varnek open /var/log/app/*.log      (wildcards in the file name are expanded by Varnek)\n"
    u"  varnek open -- -odd-name.log         (\"--\" ends the options)\n";
// The quotes around *.log keep a shell from replacing the pattern with names from the current
// folder before Varnek receives it.
inline constexpr std::u16string_view kFolder =
    u"Examples:\n  varnek folder /var/log\n  varnek folder /var/log --search-files \"*.log\" --recursive\n";
// --output names a format here, as in the shared output group of OptionTables.cpp. The pattern
// timeout.*database is quoted for the shell and needs --regex to be read as an expression.
inline constexpr std::u16string_view kSearch =
    u"Without --ui the results go to stdout (text, json, jsonl or csv); with --ui Varnek shows them.\n"
    u"Examples:\n"
    u"  varnek search ERROR app.log\n"
    u"  varnek search \"timeout.*database\" /var/log --recursive --regex --output jsonl\n"
    u"  varnek search ABC123 --open-files\n";
// --output names the target file here and --format picks the format, unlike in search. A row that
// lists such an --output itself must not also set kOutputOption, or commandHelp would print two
// --output rows with different meanings.
inline constexpr std::u16string_view kExport =
    u"Uses the same streaming export engine as the GUI (bounded memory, temp file + rename).\n"
    u"Examples:\n"
    u"  varnek export app.log --from-line 1000 --to-line 2000 --output part.log\n"
    u"  varnek export app.log --search ERROR --output errors.log\n"
    u"  varnek export *.log --search ABC123 --format jsonl --output results.jsonl\n";
inline constexpr std::u16string_view kMonitorAdd =
    u"Example:\n  varnek monitor add /var/log/service.log --startup\n";
// The examples cover three kinds of condition: plain text, a regular expression, and a field
// compared with a value. The throttle is written 30s because durations need a unit.
inline constexpr std::u16string_view kAlertsAdd =
    u"Examples:\n"
    u"  varnek alerts add --file service.log --name \"Database failure\" --text \"ERROR database\"\n"
    u"  varnek alerts add --file app.log --text \"ERROR.*database\" --regex --notify --throttle 30s\n"
    u"  varnek alerts add --file session.fix --field OrdStatus --operator eq --value Rejected --notify\n";
// --since follows the "times" syntax, where a bare duration means "ago": 24h starts one day before
// now.
inline constexpr std::u16string_view kAlertsHistory =
    u"Example:\n  varnek alerts history --since 24h --output jsonl\n";
inline constexpr std::u16string_view kSettingsGet = u"Example:\n  varnek settings get appearance.theme\n";
inline constexpr std::u16string_view kStartupEnable = u"Example:\n  varnek startup enable --tray\n";
// Continuation lines are indented by 12 blanks, the width of "Components: " and of "Actions:" with
// its padding, so a new component has to start in that column. The component comes before the
// action on the command line.
inline constexpr std::u16string_view kIntegration =
    u"Components: open-with (\"Open with Varnek\" on files, the applications entry's MimeType=),\n"
    u"            explorer (the Varnek menu of the file managers found: Nautilus, Caja, Nemo, Dolphin),\n"
    u"            start-menu (the applications menu entry), desktop (the desktop shortcut);\n"
    u"            send-to and jump-list have no counterpart on this desktop\n"
    u"Actions:    status, enable, disable, repair\n"
    u"Examples:\n"
    u"  varnek integration open-with enable\n"
    u"  varnek integration explorer enable\n"
    u"  varnek integration start-menu repair\n"
    u"  varnek integration desktop disable --dry-run\n";
inline constexpr std::u16string_view kEventlogList =
    u"Admin and Operational channels with their type and state; --all adds Analytic and Debug ones.\n";
// The first two literals print as one line because the first has no newline. A saved file is
// history only, so opening one brings no new events, while a channel name refers to a live source.
inline constexpr std::u16string_view kEventlogOpen =
    u"<channel> is a channel name (Journal: the systemd journal), "
    u"eventlog://local/<channel>\n"
    u"or the full path of a saved .evtx or .journal file (history only).\n"
    u"Examples:\n"
    u"  varnek eventlog open Journal\n"
    u"  varnek eventlog open Journal --last 100 --level error,warning\n"
    u"  varnek eventlog open /cases/host1/Security.evtx\n";
// The codes 1 and 4 are NoMatch and AccessDenied of ExitCode.h written out as digits. A change to
// that enum does not reach this text.
inline constexpr std::u16string_view kEventlogQuery =
    u"Newest events last. Exit code 1 when no event matches, 4 when access is denied.\n"
    u"Examples:\n"
    u"  varnek eventlog query Journal --last 20 --level error\n"
    u"  varnek eventlog query /cases/host1/Security.evtx --id 4625 --output json\n";
// The answer can differ from the format a window shows: a .varnek rule wins over content in the
// resolution order, but is ignored here.
inline constexpr std::u16string_view kFormatsDetect =
    u"Content detection only: local configuration (.varnek) is not consulted - \"varnek formats resolve\"\n"
    u"shows the format Varnek actually uses.\n";
// The order is a chain of fallbacks in which the first source with an answer wins. A rule in
// /var/log/app/.varnek thus beats a default set for /var/log, content counts only when no
// configuration or profile applies, and Plain Text ends the chain.
inline constexpr std::u16string_view kFormatsResolve =
    u"Resolution order: the nearest .varnek rule, its folder default, the folders above (up to a root\n"
    u"configuration), a custom profile's file association, content detection, Plain Text. View As is a\n"
    u"session choice and is not part of this answer.\n"
    u"Example:\n"
    u"  varnek formats resolve /var/log/app/reload.log\n";
// Code 0 tells that the file is usable, not that the list of findings is empty, so a script should
// test the exit code and not the output.
inline constexpr std::u16string_view kConfigValidate =
    u"A folder means its .varnek. Exit code 0 when the file can be used; findings are listed. Nothing\n"
    u"is written.\n"
    u"Example:\n"
    u"  varnek config validate /var/log/app\n";
inline constexpr std::u16string_view kCustomValidate =
    u"Exit code 0 when the definition can be used; findings are listed with their location.\n";
// Checking comes before installing, so a definition with errors leaves the installed ones as they
// were.
inline constexpr std::u16string_view kCustomImport =
    u"The definition is checked first; one with errors is not installed. A running Varnek picks the\n"
    u"change up when it is activated or when View As > Custom is opened.\n"
    u"Example:\n"
    u"  varnek formats custom import ./applog.vnkformat.json --copy\n";
inline constexpr std::u16string_view kCustomExport = u"Writes the definition only (no samples).\n";
// Standard output carries the protocol messages, so a stray line printed there would reach the
// client as a malformed message; that is why diagnostics go to standard error. In the
// configuration example each argument is its own array element.
inline constexpr std::u16string_view kMcp =
    u"An MCP client (Claude Code, an IDE) starts this process and talks MCP on standard input and output.\n"
    u"Nothing else is written to standard output; diagnostics go to standard error.\n"
    u"With a Varnek window running and Tools > Allow AI Access on, the tools read its open sources and\n"
    u"current context; without one they answer with what this process has (no window, no context).\n"
    u"The tools read; they change only what your permissions in Tools allow: custom formats, alerts,\n"
    u"saved searches and evidence (varnek_save_alert, varnek_delete_alert, varnek_save_evidence, ...).\n"
    u"No files are changed and no commands are run.\n"
    u"What your AI access rules allow is included.\n"
    u"The process ends when standard input closes (exit code 0).\n"
    u"Example (MCP client configuration):\n"
    u"  {\"command\": \"/usr/bin/varnek\", \"args\": [\"mcp\", \"--stdio\"]}\n";
inline constexpr std::u16string_view kKnowledgeList =
    u"Lists the documentation Varnek carries for AI agents, for exactly this version and offline (the\n"
    u"topics MCP clients read with varnek_list_knowledge and varnek_get_knowledge). Without options the\n"
    u"featured topics are listed.\n"
    u"Examples:\n"
    u"  varnek knowledge list\n"
    u"  varnek knowledge list --query archives\n";
// The last example is split over two literals, and the blank after varnek_search is what keeps it
// apart from --output in the printed line.
inline constexpr std::u16string_view kKnowledgeGet =
    u"Examples:\n  varnek knowledge get concepts/archives\n  varnek knowledge get tools/varnek_search "
    u"--output json\n";
// Topic ids may contain a slash: concepts/archives becomes concepts/archives.md below the target
// folder. Requiring an empty or new folder keeps topics of an earlier export from mixing with
// these.
inline constexpr std::u16string_view kKnowledgeExport =
    u"Writes <id>.md per topic and index.json (this build's version and commit, each topic's metadata and "
    u"SHA-256) -\n"
    u"the knowledge the AI Agent Harness ships. The folder must be empty or not exist.\n"
    u"Example:\n"
    u"  varnek knowledge export /tmp/varnek-knowledge\n";
// Code 1 means here that the pack disagrees with the build, although the same number is called
// NoMatch in ExitCode.h.
inline constexpr std::u16string_view kKnowledgeVerify =
    u"Every topic is read (SHA-256); each tool, archive format and Help link a topic names must exist in\n"
    u"this build, and the pack must be this build's. Exit code 0 when it agrees, 1 otherwise.\n";

}  // namespace qv::cli::help
