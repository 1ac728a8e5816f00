/*
 * Decides which format a file gets and records each source consulted, used or not. ChoiceBuilder
 * first works out what name and content alone would give, then offers the choice to View As and to
 * the folder configurations in order of priority. The first available proposal wins, and later
 * ones are only logged as agreeing or overridden. If none of them decides, the content proposal
 * becomes the choice. findClaimingProfile supplies the custom profile that may take precedence
 * over the detector.
 */
#include "formats/resolution/FormatChoice.h"

#include <array>
#include <chrono>

#include "core/base/Format.h"
#include "formats/resolution/FileClaim.h"

namespace qv {

namespace {

constexpr std::u16string_view kViewAsStep = u"View As (this session)";
constexpr std::u16string_view kProfileStep = u"Profile association";
constexpr std::u16string_view kDetectorStep = u"Content detector";
constexpr std::u16string_view kSeriesStep = u"Previous file of the series";
constexpr std::u16string_view kFallbackStep = u"Fallback";
constexpr std::u16string_view kAgrees = u" - agrees";
constexpr std::u16string_view kNotAvailable = u" - profile not available";

bool hasNameRules(const CompiledFormat& profile) {
  return !profile.definition.fileMatch.extensions.empty() || !profile.definition.fileMatch.names.empty();
}

// The tests run from the strongest mark down: a file rule from a folder above still counts as
// Inherited, and an empty pattern means the folder's default.
FormatSource sourceOfCandidate(const LocalConfigCandidate& candidate) {
  if (candidate.inherited) return FormatSource::Inherited;
  if (candidate.fileRule) return FormatSource::FileRule;
  if (candidate.pattern.empty()) return FormatSource::FolderDefault;
  return FormatSource::FolderRule;
}

// Null for a built-in format, and also for a custom one that is not in force.
std::shared_ptr<const CompiledFormat> profileOf(const FormatReference& format,
                                                const ICustomProfiles* profiles) {
  return format.kind == kFormatCustom ? profileInForce(profiles, format.customId) : nullptr;
}

// Serves for one build: it keeps a reference to the request, which has to outlive it, and build
// moves the result out.
class ChoiceBuilder {
 public:
  explicit ChoiceBuilder(const FormatChoiceRequest& request)
      : request_(request), profiles_(request.customFormats) {}

  // The order of calls is the priority order. Detection comes first because the content proposal
  // depends on it, and View As precedes the configurations because whatever sets chosen first is
  // kept.
  DetectedFormat build() {
    detect();
    proposeFromContent();
    applyViewAs();
    // Entries are taken from the last to the first, so the last one in folderConfigs has the
    // highest priority. Null entries are skipped.
    for (auto entry = request_.folderConfigs.rbegin(); entry != request_.folderConfigs.rend(); ++entry) {
      if (*entry) applyConfigEntry(**entry);
    }
    // Has to run before the content proposal is made the choice: automaticState reads chosen to
    // tell whether an automatic source decided, and would no longer report it as used.
    addAutomaticSteps();
    if (!result_.chosen) {
      result_.setChoice(result_.contentFormat, result_.contentProfile, result_.contentSource);
      if (result_.source == FormatSource::Fallback) step(kFallbackStep, u"Plain Text", CandidateState::Used);
    }
    return std::move(result_);
  }

 private:
  void step(std::u16string_view name, std::u16string detail, CandidateState state) {
    result_.steps.push_back({std::u16string(name), std::move(detail), state});
  }
  std::u16string nameOf(const FormatReference& format) const {
    return formatReferenceName(format, profiles_);
  }

  void detect() {
    const auto start = std::chrono::steady_clock::now();
    result_.detection =
        detectFormatByContent(request_.path, request_.head, request_.tail, request_.detection);
    // Set after the assignment above, which replaces the whole detection and would wipe an earlier
    // value.
    result_.detection.elapsedMicroseconds =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }

  // What the file gets from its name and content alone: a claiming profile, the detector, the series.
  void proposeFromContent() {
    const bool detectorFound = result_.detection.kind != kFormatText;
    // The detector's success is passed on so that a profile with only a content pattern gives way
    // to it, while a profile matching by name still comes first.
    if (auto claiming = findClaimingProfile(profiles_, request_.path, request_.head, detectorFound)) {
      result_.contentFormat = FormatReference{kFormatCustom, claiming->definition.id};
      result_.contentSource =
          hasNameRules(*claiming) ? FormatSource::ProfileAssociation : FormatSource::Detected;
      // Moved last, since the id and the name rules are read through claiming just above.
      result_.contentProfile = std::move(claiming);
      return;
    }
    result_.contentFormat = FormatReference{result_.detection.kind, {}};
    result_.contentSource = detectorFound ? FormatSource::Detected : FormatSource::Fallback;
    const auto& previous = request_.previousInSeries;
    // The previous file's format only fills the gap when neither a profile nor the detector found
    // anything. If it is no longer available, plain text stays.
    if (result_.contentSource == FormatSource::Fallback && previous &&
        isFormatAvailable(*previous, profiles_)) {
      result_.contentFormat = *previous;
      result_.contentProfile = profileOf(*previous, profiles_);
      result_.contentSource = FormatSource::Series;
    }
  }

  void applyViewAs() {
    if (!request_.viewAs) {
      step(kViewAsStep, u"none (Auto)", CandidateState::Information);
      return;
    }
    const FormatReference& viewAs = *request_.viewAs;
    // Chosen by hand, a disabled profile still reads this file: disabling only stops it choosing itself.
    auto profile = viewAs.kind == kFormatCustom ? profileForViewAs(profiles_, viewAs.customId) : nullptr;
    // A built-in format needs no profile and is accepted at once; a custom one has to be found
    // first.
    if (viewAs.kind != kFormatCustom || profile != nullptr) {
      step(kViewAsStep, nameOf(viewAs), CandidateState::Used);
      result_.setChoice(viewAs, std::move(profile), FormatSource::Session);
      return;
    }
    // chosen stays false here, so the configurations and the content proposal still get their
    // turn.
    result_.viewAsUnavailable = true;
    step(kViewAsStep, nameOf(viewAs) + std::u16string(kNotAvailable), CandidateState::Unavailable);
    result_.problems.push_back(
        {kResolutionIgnored,
         true,
         {},
         format(u"The View As profile \"{}\" is not available; the format is resolved as usual",
                viewAs.customId)});
  }

  // Copies the entry's problems into the result before looking at its config, so warnings of a
  // readable file and errors of an unreadable one are both reported.
  void applyConfigEntry(const LocalConfigEntry& entry) {
    for (const LocalConfigProblem& problem : entry.problems) {
      const std::uint8_t severity =
          problem.severity == kLocalConfigError ? kResolutionIgnored : kResolutionWarning;
      result_.problems.push_back({severity, false, entry.configPath, problem.message});
    }
    if (!entry.config) {
      // A general reason that stands only if the entry has no problem of error severity; otherwise
      // the first such problem gives the text.
      std::u16string reason = u"cannot be read";
      for (const LocalConfigProblem& problem : entry.problems) {
        if (problem.severity == kLocalConfigError) {
          reason = problem.message;
          break;
        }
      }
      step(entry.configPath, u"ignored - " + reason, CandidateState::Ignored);
      return;
    }
    const auto candidates = entryCandidatesForFile(entry, request_.path);
    if (candidates.empty()) step(entry.configPath, u"nothing for this file", CandidateState::Information);
    // Candidates are offered in the order received. The first available one is taken if nothing
    // has been chosen yet, and the rest are still logged.
    for (const LocalConfigCandidate& candidate : candidates) applyCandidate(candidate);
    if (entry.config->root) {
      step(entry.configPath, u"root: folders above are not consulted", CandidateState::Information);
    }
  }

  void applyCandidate(const LocalConfigCandidate& candidate) {
    // The reader accepted only valid format ids; an entry built otherwise names plain text.
    const FormatReference format = formatIdFromText(candidate.format).value_or(FormatReference{});
    std::u16string text = (candidate.pattern.empty() ? std::u16string(u"default") : candidate.pattern) +
                          u" -> " + nameOf(format);
    // Tested before chosen, so an unavailable format is reported even when a higher source has
    // already decided. It leaves the choice open for the next candidate.
    if (!isFormatAvailable(format, profiles_)) {
      step(candidate.configPath, text + std::u16string(kNotAvailable), CandidateState::Unavailable);
      result_.problems.push_back(
          {kResolutionIgnored, true, candidate.configPath,
           u"Configured format unavailable: " + candidate.format + u" (not installed or disabled)"});
      return;
    }
    if (result_.chosen) {
      // A lower source naming the same format is no conflict, so it is logged as information and
      // not as overridden.
      const bool agrees = sameFormat(result_.format, format);
      step(candidate.configPath, agrees ? text + std::u16string(kAgrees) : text,
           agrees ? CandidateState::Information : CandidateState::Overridden);
      return;
    }
    step(candidate.configPath, std::move(text), CandidateState::Used);
    result_.setChoice(format, profileOf(format, profiles_), sourceOfCandidate(candidate));
    // Set only for a choice made by configuration, so both fields stay empty when View As or
    // content decides.
    result_.configPath = candidate.configPath;
    result_.rulePattern = candidate.pattern;
  }

  // The state of an automatic source. If nothing was chosen and content proposed Detected,
  // Detected is Used. If a folder rule chose another format, Detected is Overridden; if it chose
  // the same one, Information. A source that is not the content proposal's own is Information in
  // every case.
  CandidateState automaticState(FormatSource source, bool agrees) const {
    if (!result_.chosen && source == result_.contentSource) return CandidateState::Used;
    if (source != result_.contentSource || agrees) return CandidateState::Information;
    return CandidateState::Overridden;
  }

  // Writes the profile and detector steps for every file, but the series step only when the series
  // supplied the proposal. agrees is true only when a higher source has already chosen the same
  // format.
  void addAutomaticSteps() {
    const bool agrees = result_.chosen && sameFormat(result_.format, result_.contentFormat);
    const std::u16string agreeText = agrees ? std::u16string(kAgrees) : std::u16string();
    const FormatSource source = result_.contentSource;
    if (source == FormatSource::ProfileAssociation) {
      step(kProfileStep, nameOf(result_.contentFormat) + u" (its file names / extensions)" + agreeText,
           automaticState(FormatSource::ProfileAssociation, agrees));
    } else {
      step(kProfileStep, u"none", CandidateState::Information);
    }
    std::u16string detector = describeDetection(result_.detection);
    // Detected together with a profile means a profile without name rules claimed the file. That
    // requires a detector that found nothing, so the text reads "nothing matched; content-only
    // profile ... matches".
    if (source == FormatSource::Detected && result_.contentProfile) {
      detector += u"; content-only profile " + nameOf(result_.contentFormat) + u" matches";
    }
    if (source == FormatSource::Detected) detector += agreeText;
    step(kDetectorStep, std::move(detector), automaticState(FormatSource::Detected, agrees));
    if (source == FormatSource::Series) {
      step(kSeriesStep,
           nameOf(result_.contentFormat) + u" (this file's content says nothing yet)" + agreeText,
           automaticState(FormatSource::Series, agrees));
    }
  }

  const FormatChoiceRequest& request_;
  const ICustomProfiles* profiles_;
  DetectedFormat result_;
};

}  // namespace

DetectedFormat describeFormatChoice(const FormatChoiceRequest& request) {
  return ChoiceBuilder(request).build();
}

// Returns the first profile in list order whose name rules match and whose content pattern, if it
// has one, matches too. A content-only match is merely remembered until the list ends: if the
// first profile matches by content alone and the third by name, the third wins. The returned
// pointer shares ownership, so the profile outlives the list it came from.
std::shared_ptr<const CompiledFormat> findClaimingProfile(const ICustomProfiles* profiles,
                                                          std::u16string_view path, std::u16string_view head,
                                                          bool detectorFound) {
  if (!profiles) return nullptr;
  std::shared_ptr<const CompiledFormat> contentOnly;
  for (auto& profile : profiles->profiles()) {
    if (!profile || !isProfileInForce(*profile)) continue;
    const FileClaim claim = matchFileClaim(*profile, path, head);
    if (claim.nameMatched && (!claim.contentTested || claim.contentMatched)) return profile;
    // A profile that has name rules but missed on them is not accepted on content alone, however
    // well its pattern fits.
    if (!contentOnly && !detectorFound && !claim.hasNameRules && claim.contentMatched) contentOnly = profile;
  }
  return contentOnly;
}

std::u16string describeDetection(const ContentDetection& detection) {
  if (detection.kind == kFormatText) return u"nothing matched";
  return format(u"{} - confidence {} ({})", builtinFormatInfo(detection.kind).name, detection.score,
                confidenceText(confidenceLevel(detection.score)));
}

std::u16string_view confidenceText(int level) {
  constexpr std::array<std::u16string_view, 4> kWords = {u"no confidence", u"low confidence",
                                                         u"medium confidence", u"high confidence"};
  // A level outside 0 to 3 reads as "no confidence" instead of indexing past the table.
  return level >= 0 && level < static_cast<int>(kWords.size()) ? kWords[static_cast<std::size_t>(level)]
                                                               : kWords[0];
}

}  // namespace qv
