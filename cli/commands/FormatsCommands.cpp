/*
 * Answers the formats request: it lists the built-in formats, reports what detection makes of one
 * file, or passes the other modes on to their own commands. Detection opens the file, probes its
 * head and tail, and lets a custom profile take over the built-in verdict when one claims the
 * file. Both the list and the detection result leave as key/value records through CliOutput, which
 * renders them for the chosen output. The candidate text is built by a function that code outside
 * can call too.
 */
#include "cli/commands/FormatsCommands.h"

#include <chrono>

#include "cli/commands/CustomFormatsCommand.h"
#include "cli/commands/CustomFormatsFolder.h"
#include "cli/commands/DetectionSource.h"
#include "cli/parse/CommandModes.h"
#include "core/base/Format.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/probe/SourceProbe.h"
#include "formats/resolution/ChooseFormat.h"
#include "formats/resolution/FormatChoice.h"
#include "sources/file/FileSource.h"
#include "sources/status/LineEndings.h"

namespace qv {
namespace {

// The family's number is the index into kNames, so the names must stay in the order of the
// FormatFamily values: 2 gives "json". A number past the end, such as 8, falls back to "text"
// instead of reading outside the array.
std::u16string_view formatFamilyName(FormatFamily family) {
  constexpr std::u16string_view kNames[] = {u"text",      u"markup",  u"json",    u"delimited",
                                            u"key-value", u"pattern", u"segment", u"multiline"};
  const auto index = static_cast<std::size_t>(family);
  return index < std::size(kNames) ? kNames[index] : kNames[0];
}

// Walks the bits from 0x1 up to 0x100, lowest first, so the words come in bit order: 0x5 gives the
// words of 0x1 and 0x4 with one space between. A capability above 0x100 is not printed until the
// loop's bound is raised.
std::u16string formatCapabilitiesText(std::uint32_t capabilities) {
  std::u16string text;
  for (std::uint32_t bit = 1; bit <= 0x100; bit <<= 1) {
    if ((capabilities & bit) == 0) continue;
    const std::u16string_view word = capabilityWord(static_cast<FormatCapability>(bit));
    // A bit without a word is skipped before the separator is added, so it leaves no double space.
    if (word.empty()) continue;
    if (!text.empty()) text += u' ';
    text += word;
  }
  return text;
}

int listFormats(const cli::ParsedCommandLine& parsed, CliOutput& out) {
  std::vector<CliRecord> records;
  for (const BuiltinFormat& format : builtinFormats()) {
    records.push_back({{"key", std::u16string(format.key)},
                       {"name", std::u16string(format.name)},
                       {"category", std::u16string(formatCategoryName(format.category))},
                       {"family", std::u16string(formatFamilyName(format.family))},
                       {"status", std::u16string(formatStatusName(format.status))},
                       {"capabilities", formatCapabilitiesText(format.capabilities)},
                       {"extensions", std::u16string(format.extensions)}});
  }
  out.jsonArray(parsed, "formats", records, {"key", "status", "name"});
  return cli::Success;
}

// Only the winning candidate's reasons count as evidence. Without a winner the text is empty.
std::u16string joinReasons(const ContentDetection& detection) {
  std::u16string evidence;
  if (const auto winner = detection.winningCandidate()) {
    for (const auto& reason : winner->reasons) {
      if (!evidence.empty()) evidence += u"; ";
      evidence += reason;
    }
  }
  return evidence;
}

// What content detection alone gives: the built-in detector's verdict, or a custom profile that
// claims the file (its name or content rules), which then takes the lead.
struct DetectionFacts {
  std::u16string format;
  std::u16string formatName;
  std::u16string confidenceLevel;
  std::u16string evidence;
  std::u16string candidates;
};

// Starts from the built-in verdict and overwrites it only if a custom profile is chosen, so each
// early return hands back a complete set of facts.
DetectionFacts detectionFacts(const SourceProbe& probe, std::u16string_view path,
                              const ICustomProfiles* customFormats) {
  const ContentDetection& detection = probe.format.detection;
  const BuiltinFormat& info = builtinFormatInfo(detection.kind);
  // Each candidate line ends with a newline; the trailing ones are cut because the text becomes a
  // record value and, further down, the tail of a longer sentence.
  std::u16string candidates = detectionCandidatesText(detection);
  while (!candidates.empty() && candidates.back() == u'\n') candidates.pop_back();
  DetectionFacts facts{formatIdText(detection.kind, {}), std::u16string(info.name),
                       std::u16string(confidenceText(confidenceLevel(detection.score))),
                       joinReasons(detection), candidates};
  if (customFormats == nullptr) return facts;
  // No store of folder configuration files: detection mode consults none.
  const DetectedFormat chosen =
      chooseFormatForFile(path, probe.head, probe.tail, std::nullopt, customFormats, nullptr, std::nullopt);
  // chooseFormatForFile may also settle on a built-in format; that result is dropped here and the
  // detector's own verdict stands.
  if (chosen.format.kind != kFormatCustom) return facts;
  const std::u16string& id = chosen.format.customId;
  facts.format = formatIdText(chosen.format);
  facts.formatName = formatReferenceName(chosen.format, customFormats);
  facts.confidenceLevel = u"custom profile";
  facts.evidence = format(u"the custom format '{}' matched this file (its file name / content rules)", id);
  facts.candidates = format(u"custom:{} chosen; built-in detection: {}", id, candidates);
  return facts;
}

// The exit code on failure is whatever reportCannotOpen returns, both for a file that does not
// open and for one whose probe fails.
int detectFormat(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                 const std::u16string& path, CliOutput& out) {
  const auto customFormats = loadCustomFormatsForCommand(parsed, environment, false);
  auto source = openDetectionSource(path);
  if (!source) return reportCannotOpen(parsed, out, path, source.error(), source.problem());
  // The clock starts after the file is open, so probeMicroseconds covers the probe alone, without
  // the opening or the loading of custom formats.
  const auto started = std::chrono::steady_clock::now();
  auto probe = probeSource(**source, path, ProbeOptions{});
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  if (!probe) return reportCannotOpen(parsed, out, path, probe.error(), {});
  warnIfReadStopped(parsed, out, path, **source);
  CliValue size = detectedSizeValue(parsed, out, path, **source, probe->size);
  const ContentDetection& detection = probe->format.detection;
  DetectionFacts facts = detectionFacts(*probe, path, customFormats.get());
  // No format reads such a file: the verdict is said instead of the plain text it falls back to.
  if (probe->isBinary) {
    facts.formatName = u"Binary (not text)";
    facts.evidence = u"binary content: the head holds NUL bytes (over 1 %) or control bytes (over 10 %)";
  }
  // The status, score and sampled lines come from the built-in detector even when a custom profile
  // took the lead, so "format" can name a custom profile while "confidence" still holds the
  // built-in score. A negative score is raised to 0 first, since the cast to unsigned would turn
  // it into a huge number. The strings are moved out of facts, which must not be read afterwards.
  CliRecord record{
      {"file", path},
      {"size", std::move(size)},
      {"encoding", encodingDisplayName(probe->encoding)},
      {"binary", probe->isBinary},
      {"format", std::move(facts.format)},
      {"formatName", std::move(facts.formatName)},
      {"formatStatus", std::u16string(formatStatusName(builtinFormatInfo(detection.kind).status))},
      {"confidence", static_cast<std::uint64_t>(std::max(detection.score, 0))},
      {"confidenceLevel", std::move(facts.confidenceLevel)},
      {"evidence", std::move(facts.evidence)},
      {"candidates", std::move(facts.candidates)},
      {"sampledLines", detection.sampledLines},
      {"probeMicroseconds", static_cast<std::uint64_t>(elapsed.count())},
      {"lineEndings", std::u16string(lineEndingLabelOf(probe->head, probe->tail))},
  };
  out.printObject(parsed.global.output, record);
  return cli::Success;
}

}  // namespace

// A candidate with key k, score 40 and reasons a and b gives "k 40: a; b" and a newline; a
// rejected one shows "rejected" in place of its score. A custom candidate appears as plain
// "custom", without its id.
std::u16string detectionCandidatesText(const ContentDetection& detection) {
  std::u16string text;
  for (const DetectionCandidate& candidate : detection.candidates) {
    text += candidate.kind == kFormatCustom ? std::u16string(u"custom")
                                            : std::u16string(builtinFormatInfo(candidate.kind).key);
    text += candidate.rejected ? std::u16string(u" rejected") : format(u" {}", candidate.score);
    for (std::size_t i = 0; i < candidate.reasons.size(); ++i)
      text += (i == 0 ? u": " : u"; ") + candidate.reasons[i];
    text += u'\n';
  }
  return text;
}

// The request must hold a FormatsRequest, as std::get throws for another type. "config validate"
// shares that request type, which is why it is routed here.
int runDetectFormatCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                           CliOutput& out) {
  const auto& request = std::get<cli::FormatsRequest>(parsed.request);
  switch (request.mode) {
    case cli::modes::kFormatsList:
      return listFormats(parsed, out);
    case cli::modes::kFormatsDetect:
      return detectFormat(parsed, environment, request.file, out);
    case cli::modes::kFormatsResolve:
      return runResolveFormatCommand(parsed, environment, out);
    case cli::modes::kConfigValidate:
      return runFolderConfigCommand(parsed, environment, out);
    default:
      return runFormatsCommand(parsed, environment, out);
  }
}

}  // namespace qv
