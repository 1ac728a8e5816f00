#pragma once
// "Test All" of the Custom Format Studio: every sample of a draft profile through the format preview,
// one verdict per sample and a summary line.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "formats/profile/FormatDefinition.h"
#include "formats/record/RecordType.h"
#include "formats/samples/FormatSample.h"

namespace qv {

// What a sample test reads from the format preview of one sample under a valid draft.
struct SamplePreviewFacts {
  bool nameMatched = false;     // the extensions or names match the sample's file name
  bool contentMatched = false;  // the content pattern matches enough of the sample's lines
  std::u16string recordType;    // id of the chosen record type; empty when none
  bool fallback = false;
  std::uint64_t recordCount = 0;
  MatchOutcome outcome = MatchOutcome::Unusable;  // 0 invalid, 1 no match, 2 partial, 3 match
};

// Builds the preview of one sample (the format preview's engine, so that nothing is parsed twice).
using SamplePreviewer = std::function<SamplePreviewFacts(const FormatDefinition&, const FormatSample&)>;

struct SampleTestResult {
  std::u16string name;
  std::u16string recordType;
  bool detected = false;
  bool fallback = false;
  std::uint64_t recordCount = 0;
  bool classifiedCorrectly = false;
  MatchOutcome outcome = MatchOutcome::Unusable;
  std::u16string reason;  // empty when nothing is wrong

  // Shown as PASS: classified correctly and parsed, if only partly.
  bool passed() const;
};

struct SampleTestRun {
  std::uint64_t samples = 0;
  std::uint64_t detected = 0;
  std::uint64_t classifiedCorrectly = 0;
  std::uint64_t fallback = 0;
  std::uint64_t parseErrors = 0;
  std::uint64_t partial = 0;
  std::vector<SampleTestResult> results;
};

// Every sample gets a result; at most the first 200 are tested.
SampleTestRun testFormatSamples(const FormatDefinition& draft, std::span<const FormatSample> samples,
                                const SamplePreviewer& preview);

// "{} sample{} · {} detected · {} classified correctly · {} fallback · {} parse error{}{}".
std::u16string summarizeSampleTests(const SampleTestRun& run);

}  // namespace qv
