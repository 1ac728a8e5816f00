/*
 * Turns the gathered hypotheses into one verdict in narrowing steps: which date of the name
 * rotates, whether the digits read as its time are really a counter, and which counter, if any,
 * tells apart files of one date. analyseSeriesNames drives these steps and stops with a reason at
 * the first one that has no single answer. The helpers hand around pointers into the evidence's
 * hypotheses, so the evidence must stay in place and unmodified until the verdict has copied what
 * it needs.
 */
#include "series/evidence/SeriesVerdict.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qv {

namespace {

// Keeps the order of the hypotheses and lists a pattern once. Readings with an implied counter are
// left out, so a pattern found only in those enters the list only when decide() puts it in front.
std::vector<NamePattern> distinctAlternatives(const SeriesEvidence& evidence) {
  std::vector<NamePattern> alternatives;
  for (const SeriesHypothesis& hypothesis : evidence.hypotheses) {
    if (hypothesis.reading.impliedCounter) continue;
    const NamePattern& pattern = hypothesis.reading.pattern;
    if (std::find(alternatives.begin(), alternatives.end(), pattern) == alternatives.end()) {
      alternatives.push_back(pattern);
    }
  }
  return alternatives;
}

std::vector<const SeriesHypothesis*> hypothesesOfDate(const SeriesEvidence& evidence,
                                                      std::uint8_t dateIndex) {
  std::vector<const SeriesHypothesis*> found;
  for (const SeriesHypothesis& hypothesis : evidence.hypotheses) {
    if (hypothesis.reading.dateIndex == dateIndex) found.push_back(&hypothesis);
  }
  return found;
}

// Digits that give impossible times in other names, or that change between files of one day, are a
// counter rather than a time.
const SeriesHypothesis* baseHypothesis(const std::vector<const SeriesHypothesis*>& ofDate,
                                       const SeriesHypothesis* plain) {
  for (const SeriesHypothesis* hypothesis : ofDate) {
    if (!hypothesis->reading.counterFromTime) continue;
    bool qualifies = true;
    // While the plain reading has no invalid matches, the time digits become a counter only on
    // positive proof: if plain has 5 matches, the rival needs at least 6, none invalid, and a
    // counter that changed within a date. Once plain has invalid matches, a rival without them is
    // enough. With no plain reading the first counterFromTime hypothesis is taken as it is.
    if (plain && plain->invalidMatches == 0) {
      qualifies = hypothesis->invalidMatches == 0 && hypothesis->counterChangesWithinDate &&
                  hypothesis->matches > plain->matches;
    } else if (plain) {
      qualifies = hypothesis->invalidMatches == 0;
    }
    if (qualifies) return hypothesis;
  }
  return plain;
}

// The date index that rotates, or the reason none can be chosen.
std::pair<std::optional<std::uint8_t>, std::u16string> rotatingDate(const SeriesEvidence& evidence) {
  std::vector<std::uint8_t> indexes;
  for (const SeriesHypothesis& hypothesis : evidence.hypotheses) {
    if (std::find(indexes.begin(), indexes.end(), hypothesis.reading.dateIndex) == indexes.end()) {
      indexes.push_back(hypothesis.reading.dateIndex);
    }
  }
  std::vector<std::uint8_t> viable;
  for (const std::uint8_t index : indexes) {
    const SeriesHypothesis* plain = evidence.plainHypothesis(index);
    // A single month-first match drops the date index; an index without a plain hypothesis has no
    // such count to read and stays viable.
    if (!plain || plain->monthFirstMatches == 0) viable.push_back(index);
  }
  if (viable.empty()) {
    return {std::nullopt,
            u"names in this folder read as month-first dates (MM-DD-YYYY) - day-first is not certain"};
  }
  std::vector<std::uint8_t> changing;
  for (const std::uint8_t index : viable) {
    const auto ofDate = hypothesesOfDate(evidence, index);
    if (std::any_of(ofDate.begin(), ofDate.end(),
                    [](const SeriesHypothesis* h) { return h->valuesChange; })) {
      changing.push_back(index);
    }
  }
  if (changing.size() == 1) return {changing.front(), {}};
  if (changing.size() > 1) return {std::nullopt, u"more than one date in the name changes between the files"};
  std::optional<std::uint8_t> best;
  int bestCertainty = -1;
  bool tied = false;
  // No viable date was seen to change, so the readings' own certainty decides. A tie matters only
  // at the highest level: certainties 1, 1, 2 set tied at the second date and clear it at the
  // third, which wins.
  for (const std::uint8_t index : viable) {
    const SeriesHypothesis* plain = evidence.plainHypothesis(index);
    if (!plain) continue;
    if (plain->reading.certainty > bestCertainty) {
      best = index;
      bestCertainty = plain->reading.certainty;
      tied = false;
    } else if (plain->reading.certainty == bestCertainty) {
      tied = true;
    }
  }
  if (!best || tied) {
    return {std::nullopt, u"more than one date in the name - the folder does not show which one rotates"};
  }
  return {best, {}};
}

}  // namespace

void SeriesVerdict::decide(const SeriesHypothesis& hypothesis) {
  outcome = Outcome::Decided;
  pattern = hypothesis.reading.pattern;
  values = hypothesis.referenceValues();
  matches = hypothesis.matches;
  sameValues = hypothesis.sameValues;
  futureName = hypothesis.futureName;
  if (hypothesis.newestName) {
    newestName = hypothesis.newestName;
    newestValues = hypothesis.newestValues;
  }
  confirmedByFolder = hypothesis.valuesChange;
  certainty = hypothesis.valuesChange ? 2 : hypothesis.reading.certainty;
  // Removing the pattern before inserting it keeps it from being listed twice and makes it the
  // first alternative.
  std::erase(alternatives, *pattern);
  alternatives.insert(alternatives.begin(), *pattern);
}

void SeriesVerdict::undecided(Outcome why, std::u16string text) {
  outcome = why;
  reason = std::move(text);
}

SeriesVerdict analyseSeriesNames(const SeriesEvidence& evidence) {
  SeriesVerdict verdict;
  // Filled before the early returns, so an undecided verdict carries the alternatives too.
  verdict.alternatives = distinctAlternatives(evidence);
  if (evidence.hypotheses.empty()) {
    verdict.undecided(SeriesVerdict::Outcome::NoReading, evidence.patternChosen
                                                             ? u"the name does not fit the chosen pattern"
                                                             : u"no calendar date in the name");
    return verdict;
  }
  if (evidence.patternChosen) {
    verdict.decide(evidence.hypotheses.front());
    return verdict;
  }
  auto [dateIndex, why] = rotatingDate(evidence);
  if (!dateIndex) {
    verdict.undecided(SeriesVerdict::Outcome::Undecided, std::move(why));
    return verdict;
  }
  const auto ofDate = hypothesesOfDate(evidence, *dateIndex);
  const SeriesHypothesis* base = baseHypothesis(ofDate, evidence.plainHypothesis(*dateIndex));
  if (!base) {
    verdict.undecided(SeriesVerdict::Outcome::Undecided,
                      u"the date's time does not fit the names in the folder");
    return verdict;
  }
  std::vector<const SeriesHypothesis*> counted;
  for (const SeriesHypothesis* hypothesis : ofDate) {
    // If the base itself reads the time digits as a counter, no other counter may compete with it.
    // Otherwise the readings that turn time digits into a counter stay out, because baseHypothesis
    // has already turned them down.
    const bool fromTimeAllowed =
        base->reading.counterFromTime ? hypothesis == base : !hypothesis->reading.counterFromTime;
    if (hypothesis->reading.hasCounter() && hypothesis->counterChangesWithinDate &&
        hypothesis->invalidMatches == 0 && fromTimeAllowed) {
      counted.push_back(hypothesis);
    }
  }
  if (counted.size() > 1) {
    verdict.undecided(SeriesVerdict::Outcome::Undecided,
                      u"more than one number in the name changes between files of the same date");
    return verdict;
  }
  // Finding no counter that varies within a date is not a failure: the base then stands as it is.
  verdict.decide(counted.empty() ? *base : *counted.front());
  return verdict;
}

}  // namespace qv
