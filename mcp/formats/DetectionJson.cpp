#include "mcp/formats/DetectionJson.h"

#include <algorithm>
#include <string>

#include "core/text/utf/Utf.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/catalogue/FormatReference.h"
#include "formats/detection/DetectionTests.h"
#include "formats/resolution/FileClaim.h"

namespace qv {

namespace {

constexpr std::u16string_view kEscapeStyles[] = {u"doubled", u"backslash", u"none"};
constexpr std::u16string_view kHeaderModes[] = {u"auto", u"firstLine", u"none"};

void writeCandidate(mcp::JsonOut& out, const DetectionCandidate& candidate) {
  const BuiltinFormat& info = builtinFormatInfo(candidate.kind);
  out.beginObject()
      .member("formatId", formatIdText(candidate.kind, {}))
      .member("name", info.name)
      .intMember("confidence", candidate.score)
      .member("level", confidenceLevelKey(candidate.score))
      .boolMember("rejected", candidate.rejected);
  if (info.delimiter != nullptr && candidate.columns > 0) {
    out.member("delimiter", std::u16string_view(&info.delimiter->delimiter, 1))
        .numberMember("columns", candidate.columns);
  }
  out.key("evidence").beginArray();
  const std::size_t evidence = std::min(candidate.reasons.size(), kEvidenceTextsWritten);
  for (std::size_t i = 0; i < evidence; ++i) {
    bool shortened = false;
    out.string(prefixWithinUtf8Bytes(candidate.reasons[i], kEvidenceTextBytes, shortened));
  }
  out.endArray().endObject();
}

}  // namespace

std::u16string_view claimStrength(const FileClaim& claim) {
  if (claim.nameMatched && (!claim.contentTested || claim.contentMatched)) return u"strong";
  if (!claim.hasNameRules && claim.contentTested && claim.contentMatched) return u"weak";
  return u"none";
}

void writeClaimMembers(mcp::JsonOut& out, const FileClaim& claim) {
  out.boolMember("nameMatched", claim.nameMatched)
      .boolMember("contentMatched", claim.contentMatched)
      .numberMember("linesTested", claim.linesTested)
      .numberMember("linesMatched", claim.linesMatched)
      .member("strength", claimStrength(claim));
}

std::u16string_view confidenceLevelKey(std::int32_t confidence) {
  constexpr std::u16string_view kKeys[] = {u"none", u"low", u"medium", u"high"};
  return kKeys[std::clamp(confidenceLevel(confidence), 0, 3)];
}

std::u16string_view formatKindKey(int family) {
  const std::u16string_view key =
      family < 0 ? std::u16string_view() : formatFamilyKey(static_cast<FormatFamily>(family));
  return key.empty() ? u"text" : key;
}

std::u16string_view escapeStyleName(EscapeMode style) {
  const auto index = static_cast<std::size_t>(style);
  return index < std::size(kEscapeStyles) ? kEscapeStyles[index] : kEscapeStyles[0];
}

std::optional<EscapeMode> parseEscapeStyle(std::u16string_view name) {
  for (std::size_t i = 0; i < std::size(kEscapeStyles); ++i) {
    if (kEscapeStyles[i] == name) return static_cast<EscapeMode>(i);
  }
  return std::nullopt;
}

std::u16string_view headerModeName(HeaderMode mode) {
  const auto index = static_cast<std::size_t>(mode);
  return index < std::size(kHeaderModes) ? kHeaderModes[index] : u"none";
}

std::u16string_view matchOutcomeKey(MatchOutcome outcome) {
  switch (outcome) {
    case MatchOutcome::EnvelopeMissed:
      return u"noMatch";
    case MatchOutcome::Partial:
      return u"partial";
    case MatchOutcome::Parsed:
      return u"match";
    default:
      return u"invalid";
  }
}

void writeDetectionJson(mcp::JsonOut& out, const ContentDetection& detection) {
  out.key("detection")
      .beginObject()
      .member("formatId", formatIdText(detection.kind, {}))
      .intMember("confidence", detection.score)
      .member("level", confidenceLevelKey(detection.score))
      .numberMember("sampledLines", detection.sampledLines);
  out.key("candidates").beginArray();
  const std::size_t written = std::min(detection.candidates.size(), kDetectionCandidatesWritten);
  for (std::size_t i = 0; i < written; ++i) writeCandidate(out, detection.candidates[i]);
  out.endArray().endObject();
}

void writeDetectionProfilesJson(mcp::JsonOut& out,
                                std::span<const std::shared_ptr<const CompiledFormat>> profiles,
                                std::u16string_view path, std::u16string_view sample) {
  out.key("profiles").beginArray();
  for (const auto& profile : profiles) {
    if (!profile) continue;
    const FileClaim claim = matchFileClaim(*profile, path, sample);
    if (!claim.nameMatched && !claim.contentMatched) continue;
    out.beginObject()
        .member("formatId", formatIdText(kFormatCustom, profile->definition.id))
        .member("name", profile->definition.name)
        .boolMember("nameMatched", claim.nameMatched)
        .boolMember("contentMatched", claim.contentMatched)
        .numberMember("linesTested", claim.linesTested)
        .numberMember("linesMatched", claim.linesMatched)
        .member("strength", claimStrength(claim))
        .endObject();
  }
  out.endArray();
}

void writeDetectionProfilesJson(mcp::JsonOut& out, const ICustomProfiles* store, std::u16string_view path,
                                std::u16string_view sample) {
  const CompiledFormatList profiles = store ? store->profiles() : CompiledFormatList();
  writeDetectionProfilesJson(out, profiles, path, sample);
}

void writeFormatResolutionJson(mcp::JsonOut& out, const DetectedFormat& resolved) {
  out.key("resolution")
      .beginObject()
      .member("formatId", formatIdText(resolved.format))
      .member("by", formatSourceKey(resolved.source))
      .member("byName", formatSourceCaption(resolved.source));
  if (!resolved.configPath.empty()) out.member("configFile", resolved.configPath);
  if (!resolved.rulePattern.empty()) out.member("rule", resolved.rulePattern);
  out.key("automatic")
      .beginObject()
      .member("formatId", formatIdText(resolved.contentFormat))
      .member("by", formatSourceKey(resolved.contentSource))
      .endObject();
  out.boolMember("conflict", resolved.suggestsChange())
      .boolMember("detectorDisagrees", resolved.isHighConfidence());
  out.key("chain").beginArray();
  for (const ResolutionStep& step : resolved.steps) {
    out.beginObject()
        .member("origin", step.name)
        .member("detail", step.detail)
        .member("state", formatCandidateStateText(step.state))
        .endObject();
  }
  out.endArray();
  out.key("issues").beginArray();
  for (const ResolutionProblem& problem : resolved.problems) {
    // An ignored configuration file is the error; everything else warns.
    out.beginObject()
        .boolMember("error", problem.severity == kResolutionIgnored)
        .member("message", problem.message)
        .endObject();
  }
  out.endArray().endObject();
}

void writeDelimitedDescription(mcp::JsonOut& out, const DelimiterSpec& delimited) {
  out.key("delimited")
      .beginObject()
      .member("delimiter", std::u16string_view(&delimited.delimiter, 1))
      .member("delimiterName", delimiterName(delimited.delimiter))
      .member("quote",
              delimited.quote == 0 ? std::u16string_view() : std::u16string_view(&delimited.quote, 1))
      .member("escape", escapeStyleName(delimited.escape))
      .member("header", headerModeName(delimited.header))
      .endObject();
}

}  // namespace qv
