/*
 * Weighs the possible readings of a reference file name against other names. Each reading becomes
 * a hypothesis, and every name passed to addName updates the counts, the counter evidence and the
 * newest name of each hypothesis it matches. The hypotheses must therefore exist before names are
 * added.
 */
#include "series/evidence/SeriesEvidence.h"

#include <cstddef>
#include <string>

#include "core/text/find/CaseText.h"

namespace qv {

namespace {

constexpr std::size_t kMaxEvidenceName = 512;
constexpr std::int64_t kSecondsPerDay = 86'400;

// Looks for two names with the same date and time but different counters. The reference is
// compared directly, because addName skips its name and it never enters the map. Once the flag is
// set nothing more is recorded.
void noteCounter(SeriesHypothesis& hypothesis, const NameValues& values) {
  if (hypothesis.counterChangesWithinDate || !hypothesis.reading.hasCounter()) return;
  const NameValues reference = hypothesis.referenceValues();
  if (values.day == reference.day && values.secondOfDay == reference.secondOfDay) {
    hypothesis.counterChangesWithinDate = values.counter != reference.counter;
    if (hypothesis.counterChangesWithinDate) return;
  }
  // Day and time make one key: day 2 at 3,600 seconds gives 176,400.
  const std::int64_t key = static_cast<std::int64_t>(values.day) * kSecondsPerDay + values.secondOfDay;
  auto& seen = hypothesis.firstCounterByTime;
  // When the map is full, new times are not remembered, but known ones are still compared.
  if (const auto found = seen.find(key); found != seen.end()) {
    if (found->second != values.counter) hypothesis.counterChangesWithinDate = true;
  } else if (seen.size() < SeriesHypothesis::kMaxCounterKeys) {
    seen.emplace(key, values.counter);
  }
}

}  // namespace

int compareNameValues(const NameValues& a, const NameValues& b) {
  if (a.day != b.day) return a.day < b.day ? -1 : 1;
  if (a.secondOfDay != b.secondOfDay) return a.secondOfDay < b.secondOfDay ? -1 : 1;
  if (a.counter != b.counter) return a.counter < b.counter ? -1 : 1;
  return 0;
}

SeriesEvidence SeriesEvidence::fromName(std::u16string_view referenceName) {
  SeriesEvidence evidence;
  evidence.referenceName = referenceName;
  for (NameReading& reading : readingsOfName(referenceName)) {
    SeriesHypothesis hypothesis;
    hypothesis.reading = std::move(reading);
    evidence.hypotheses.push_back(std::move(hypothesis));
  }
  return evidence;
}

// If the chosen pattern does not match the reference name, there are no hypotheses, though
// patternChosen is still set.
SeriesEvidence SeriesEvidence::fromPattern(std::u16string_view referenceName, const NamePattern& pattern) {
  SeriesEvidence evidence;
  evidence.referenceName = referenceName;
  evidence.patternChosen = true;
  const NameMatch match = pattern.match(referenceName);
  if (match.status == NameMatch::Status::Match) {
    SeriesHypothesis hypothesis;
    hypothesis.reading.pattern = pattern;
    hypothesis.reading.day = match.day;
    hypothesis.reading.secondOfDay = match.secondOfDay;
    hypothesis.reading.counter = match.counter;
    hypothesis.reading.certainty = 2;
    evidence.hypotheses.push_back(std::move(hypothesis));
  }
  return evidence;
}

void SeriesEvidence::addName(std::u16string_view name) {
  ++namesSeen;
  // Names skipped here already count in namesSeen.
  if (name.size() > kMaxEvidenceName || equalsIgnoreCase(name, referenceName)) return;
  for (SeriesHypothesis& hypothesis : hypotheses) {
    const NameMatch match = hypothesis.reading.pattern.match(name);
    if (match.status == NameMatch::Status::NoMatch) continue;
    if (match.status == NameMatch::Status::InvalidValue) {
      ++hypothesis.invalidMatches;
      if (match.monthFirst) ++hypothesis.monthFirstMatches;
      continue;
    }
    ++hypothesis.matches;
    const NameValues values{match.day, match.secondOfDay, match.counter};
    const NameValues reference = hypothesis.referenceValues();
    if (values == reference) {
      ++hypothesis.sameValues;
    } else {
      hypothesis.valuesChange = true;
    }
    noteCounter(hypothesis, values);
    // A name dated past the limit has counted as a match, but it can't become the newest; only the
    // first such name is kept.
    if (values.day > dateLimit) {
      if (!hypothesis.futureName) hypothesis.futureName = std::u16string(name);
      continue;
    }
    // Only names later than the reference compete. Among equal values the name that sorts first
    // without regard to case wins, so arrival order does not decide between them.
    if (compareNameValues(values, reference) <= 0) continue;
    const int versusNewest = hypothesis.newestName ? compareNameValues(values, hypothesis.newestValues) : 1;
    if (versusNewest > 0 || (versusNewest == 0 && lessOrdinalIgnoreCase(name, *hypothesis.newestName))) {
      hypothesis.newestName = std::u16string(name);
      hypothesis.newestValues = values;
    }
  }
}

// The pointer refers into `hypotheses` and is valid only while that vector is unchanged; null
// means no reading of that date lacks a counter.
const SeriesHypothesis* SeriesEvidence::plainHypothesis(std::uint8_t dateIndex) const {
  for (const SeriesHypothesis& hypothesis : hypotheses) {
    if (hypothesis.reading.dateIndex == dateIndex && !hypothesis.reading.hasCounter()) return &hypothesis;
  }
  return nullptr;
}

}  // namespace qv
