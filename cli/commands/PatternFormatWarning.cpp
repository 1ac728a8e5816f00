/*
 * Compiles the configured pattern when the command names the pattern format, and returns the
 * compiler's message if that fails. The settings are loaded only after the format has been
 * checked, so other commands skip that work.
 */
#include "cli/commands/PatternFormatWarning.h"

#include "cli/commands/SettingsCommands.h"
#include "cli/parse/CommandModes.h"
#include "formats/regex/CustomPattern.h"

namespace qv::cli {
namespace {

// Of the monitor actions only add counts; list and remove give none.
std::optional<FormatReference> namedFormat(const ParsedCommandLine& parsed) {
  if (const auto* open = std::get_if<OpenRequest>(&parsed.request)) return open->format;
  if (const auto* monitor = std::get_if<MonitorRequest>(&parsed.request);
      monitor != nullptr && monitor->mode == modes::kMonitorAdd)
    return monitor->format;
  return std::nullopt;
}

}  // namespace

std::optional<std::u16string> patternFormatWarning(const ParsedCommandLine& parsed, const DataPaths& paths) {
  const std::optional<FormatReference> format = namedFormat(parsed);
  if (!format || format->kind != kFormatPattern) return std::nullopt;
  // A missing or unreadable settings file leaves the default: no pattern.
  const CliSettings loaded = loadSettingsForCli(paths);
  auto compiled = compileCustomPattern(loaded.settings.format.customPattern);
  if (compiled) return std::nullopt;
  return compiled.problem();
}

}  // namespace qv::cli
