/*
 * Plain data whose defaults stand for a command line without these switches; the optional fields
 * keep an absent value apart from an empty or zero one.
 */
#pragma once
// The switches that shape the process, whatever the command.

#include <cstdint>
#include <optional>
#include <string>

namespace qv::cli {

enum class OutputFormat : std::uint8_t { Text = 0, Json = 1, Jsonl = 2, Csv = 3 };

struct GlobalOptions {
  bool help = false;
  bool quiet = false;
  bool verbose = false;
  bool portable = false;
  bool safeMode = false;
  bool newInstance = false;
  bool newWindow = false;
  bool tray = false;
  bool minimized = false;
  bool autostart = false;
  bool yes = false;
  bool dryRun = false;
  std::optional<std::uint64_t> timeoutMs;
  OutputFormat output = OutputFormat::Text;
  // Text is both the default and a possible choice, so output alone cannot tell whether a format
  // was asked for.
  bool outputGiven = false;
  bool forensic = false;
  std::optional<std::u16string> outputRoot;
  std::optional<std::u16string> internalPerfLog;
  std::optional<std::u16string> internalLinked;
  std::optional<std::u16string> internalInstanceScope;
  bool internalSyntheticEvents = false;
  std::optional<std::u16string> internalSlowIo;
  std::optional<std::u16string> internalShellSandbox;
  bool internalNoPseudoConsole = false;
};

}  // namespace qv::cli
