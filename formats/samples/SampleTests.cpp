/*
 * Runs the samples of a draft profile through a previewer supplied by the caller and turns what it
 * saw into verdicts and totals. The draft is checked once per run; its facts then steer the
 * detection test and the judgement of each sample. Each result is filled from the preview first
 * and judged afterwards, because judging reads those fields and updates the run's counters.
 */
#include "formats/samples/SampleTests.h"

#include "core/base/Format.h"
#include "formats/profile/CompiledFormat.h"

namespace qv {

namespace {

struct DraftFacts {
  bool hasErrors = false;
  bool namesFiles = false;
  bool hasContentTest = false;
  std::size_t recordTypes = 0;
};

DraftFacts checkDraft(const FormatDefinition& draft) {
  DraftFacts facts;
  facts.hasErrors = !checkFormatProfile(draft)->isUsable();
  facts.namesFiles = !draft.fileMatch.extensions.empty() || !draft.fileMatch.names.empty();
  facts.hasContentTest = !draft.fileMatch.content.empty();
  facts.recordTypes = draft.recordTypes.size();
  return facts;
}

// A draft with no rules at all counts as detecting everything. Without a file name only the
// content pattern can decide, so a draft with name rules alone passes. With a file name, name
// rules must match, and so must the content pattern if there is one: a matching name with a failed
// pattern is not detected. Content alone suffices only for a draft without name rules.
bool isDetected(const DraftFacts& draft, const FormatSample& sample, const SamplePreviewFacts& preview) {
  if (!draft.namesFiles && !draft.hasContentTest) return true;
  if (sample.fileName.empty()) return !draft.hasContentTest || preview.contentMatched;
  const bool strong = preview.nameMatched && (preview.contentMatched || !draft.hasContentTest);
  const bool weak = !draft.namesFiles && preview.contentMatched;
  return strong || weak;
}

bool isParsed(MatchOutcome outcome) {
  return outcome == MatchOutcome::Partial || outcome == MatchOutcome::Parsed;
}

void judge(const DraftFacts& draft, const FormatSample& sample, SampleTestResult& result,
           SampleTestRun& run) {
  // With no expected type, landing in the fallback is wrong only when the draft has two or more
  // record types to choose from.
  const bool typeRight = sample.expectedType.empty() ? !(result.fallback && draft.recordTypes >= 2)
                                                     : result.recordType == sample.expectedType;
  const bool countRight = sample.expectedRecords == 0 || sample.expectedRecords == result.recordCount;
  result.classifiedCorrectly = typeRight && countRight;

  // Later reasons replace earlier ones: a partial sample with both a wrong type and a wrong count
  // shows the count, yet still adds to the partial total. An unparsed sample keeps its own reason
  // whatever else is wrong.
  if (!isParsed(result.outcome)) {
    result.reason = u"not of this format (the common pattern does not match)";
    ++run.parseErrors;
  } else {
    if (result.outcome == MatchOutcome::Partial) {
      result.reason = u"partial: missing or unconverted fields";
      ++run.partial;
    }
    if (!sample.expectedType.empty() && !typeRight) {
      result.reason = format(u"expected {}, got {}", sample.expectedType,
                             result.recordType.empty() ? std::u16string(u"no type") : result.recordType);
    }
    if (!countRight) {
      result.reason = format(u"expected {} record{}, got {}", sample.expectedRecords,
                             sample.expectedRecords == 1 ? u"" : u"s", result.recordCount);
    }
  }
  if (result.detected) ++run.detected;
  if (result.fallback) ++run.fallback;
  // The outcome is tested again because an unparsed sample without expectations can still have
  // classifiedCorrectly set; passed() does the same.
  if (isParsed(result.outcome) && result.classifiedCorrectly) ++run.classifiedCorrectly;
}

}  // namespace

bool SampleTestResult::passed() const {
  return classifiedCorrectly && isParsed(outcome);
}

SampleTestRun testFormatSamples(const FormatDefinition& draft, std::span<const FormatSample> samples,
                                const SamplePreviewer& preview) {
  const DraftFacts facts = checkDraft(draft);
  SampleTestRun run;
  for (std::size_t i = 0; i < samples.size() && i < kMaxFormatSamples; ++i) {
    const FormatSample& sample = samples[i];
    ++run.samples;
    SampleTestResult result;
    result.name = sample.name;
    // The previewer expects a valid draft, so it is not called here. Every tested sample still
    // gets a result, and parseErrors ends up equal to samples.
    if (facts.hasErrors) {
      result.reason = u"the definition has errors";
      ++run.parseErrors;
      run.results.push_back(std::move(result));
      continue;
    }
    const SamplePreviewFacts seen = preview(draft, sample);
    result.detected = isDetected(facts, sample, seen);
    result.recordType = seen.recordType;
    result.fallback = seen.fallback;
    result.recordCount = seen.recordCount;
    result.outcome = seen.outcome;
    judge(facts, sample, result, run);
    run.results.push_back(std::move(result));
  }
  return run;
}

std::u16string summarizeSampleTests(const SampleTestRun& run) {
  const std::u16string partial =
      run.partial != 0 ? format(u" \u00b7 {} partial", run.partial) : std::u16string();
  // The totals overlap and need not add up to the sample count: one sample may be detected,
  // fallback and partial at once.
  return format(
      u"{} sample{} \u00b7 {} detected \u00b7 {} classified correctly \u00b7 {} fallback \u00b7 {} parse "
      u"error{}{}",
      run.samples, run.samples == 1 ? u"" : u"s", run.detected, run.classifiedCorrectly, run.fallback,
      run.parseErrors, run.parseErrors == 1 ? u"" : u"s", partial);
}

}  // namespace qv
