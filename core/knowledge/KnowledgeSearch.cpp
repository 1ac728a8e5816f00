// Listing and ranked search over the catalogue.

#include <unicode/uchar.h>

#include <algorithm>

#include "core/knowledge/KnowledgePack.h"

namespace qv {

namespace {

// Skipped when scoring, yet still counted as terms by search: a query made only of these words
// finds nothing instead of falling back to the listing.
constexpr std::u16string_view kStopWords[] = {u"the",  u"a",   u"an",     u"of",    u"to", u"in",   u"is",
                                              u"are",  u"and", u"or",     u"how",   u"do", u"does", u"what",
                                              u"when", u"can", u"i",      u"it",    u"by", u"for",  u"on",
                                              u"with", u"be",  u"should", u"varnek"};

// Maps one UTF-16 unit at a time, so the text keeps its length.
char16_t lowerUnit(char16_t c) {
  return static_cast<char16_t>(u_tolower(c));
}

std::u16string lowered(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) c = lowerUnit(c);
  return out;
}

bool isStopWord(std::u16string_view term) {
  return std::find(std::begin(kStopWords), std::end(kStopWords), term) != std::end(kStopWords);
}

}  // namespace

std::vector<std::u16string> splitSearchTerms(std::u16string_view text) {
  std::vector<std::u16string> terms;
  std::u16string term;
  // Trailing dots and hyphens are dropped while inner ones stay: "Open tar.gz." gives "open" and
  // "tar.gz".
  const auto finish = [&] {
    while (!term.empty() && (term.back() == u'.' || term.back() == u'-')) term.pop_back();
    if (term.size() >= 2 && terms.size() < 16) terms.push_back(term);
    term.clear();
  };
  for (const char16_t c : text) {
    if (u_isalnum(c) || c == u'_' || c == u'-' || c == u'.') {
      term.push_back(lowerUnit(c));
    } else {
      finish();
    }
  }
  finish();
  return terms;
}

bool containsText(const std::vector<std::u16string>& list, std::u16string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// Each term adds only its best single match, so a word found in several fields is not counted
// several times. For "archives" against the title "Archive formats", the stem "archive" equals a
// title term and adds 4; the same stem inside the id would have given 3.
std::int32_t KnowledgeEntry::matchScore(const std::vector<std::u16string>& terms,
                                        std::u16string_view loweredQuery) const {
  const std::u16string lowId = lowered(id);
  const std::u16string lowTitle = lowered(title);
  const std::vector<std::u16string> titleTerms = splitSearchTerms(title);
  std::vector<std::u16string> lowKeywords;
  for (const auto& keyword : keywords) lowKeywords.push_back(lowered(keyword));
  std::int32_t sum = 0;
  for (const auto& term : terms) {
    if (isStopWord(term)) continue;
    // A plural s is removed only from terms longer than four characters: "tools" becomes "tool",
    // but "zips" stays as it is.
    const std::u16string stem =
        term.size() > 4 && term.back() == u's' ? term.substr(0, term.size() - 1) : std::u16string(term);
    std::int32_t value = 0;
    for (const auto& t : titleTerms) {
      if (t == term || t == stem) value = 4;
    }
    if (value == 0) {
      for (const auto& t : titleTerms) {
        if (t.starts_with(stem)) value = 2;
      }
    }
    // Lifts a missing or prefix match to 3 and leaves an exact title match at 4.
    if (value < 3 && lowId.find(stem) != std::u16string::npos) value = 3;
    for (const auto& keyword : lowKeywords) {
      if (keyword == term || keyword == stem)
        value = std::max(value, 4);
      else if (keyword.find(stem) != std::u16string::npos)
        value = std::max(value, 2);
    }
    // Tool and capability names must equal the whole term, without the stem, and give the highest
    // value.
    for (const auto* list : {&tools, &capabilities}) {
      for (const auto& item : *list) {
        if (lowered(item) == term) value = std::max(value, 5);
      }
    }
    for (const auto& item : formats) {
      if (lowered(item) == term) value = std::max(value, 4);
    }
    sum += value;
  }
  // The bonuses below come after this return, so being featured or written for "ai" cannot bring
  // in an entry that no term matched.
  if (sum <= 0) return 0;
  if (loweredQuery.size() > 3) {
    for (const auto& keyword : lowKeywords) {
      if (keyword == loweredQuery) sum += 6;
    }
  }
  if (loweredQuery.size() >= 4 && lowTitle.find(loweredQuery) != std::u16string::npos) sum += 4;
  if (audience == u"ai") sum += 1;
  if (featured) sum += 1;
  return sum;
}

std::vector<KnowledgeMatch> KnowledgePack::search(const KnowledgeQuery& query) const {
  const std::vector<std::u16string> terms = splitSearchTerms(query.query);
  const std::u16string lowQuery = lowered(query.query);
  // The audience is left out on purpose of this test: choosing only an audience still lists just
  // the featured entries, unless all is set.
  const bool filtered = !terms.empty() || !query.capability.empty() || !query.tool.empty() ||
                        !query.format.empty() || !query.kind.empty();
  std::vector<KnowledgeMatch> result;
  for (const auto& entry : catalogue_) {
    // Entries for "both" pass whatever audience is asked for.
    if (!query.audience.empty() && entry.audience != query.audience && entry.audience != u"both") continue;
    if (!query.kind.empty() && entry.kind != query.kind) continue;
    if (!query.capability.empty() && !containsText(entry.capabilities, query.capability)) continue;
    if (!query.tool.empty() && !containsText(entry.tools, query.tool)) continue;
    if (!query.format.empty() && !containsText(entry.formats, query.format)) continue;
    std::int32_t score = 0;
    if (terms.empty()) {
      if (!filtered && !query.all && !entry.featured) continue;
      // Without terms every entry scores 1, except the page of the tool asked for, whose 11 puts
      // it first.
      score = !query.tool.empty() && entry.id == u"tools/" + query.tool ? 11 : 1;
    } else {
      score = entry.matchScore(terms, lowQuery);
      if (score == 0) continue;
    }
    // The match points into catalogue_, so it is valid only while this pack lives.
    result.push_back({&entry, score});
  }
  // A stable sort keeps catalogue order among equal scores, which makes a plain listing come out
  // in that order.
  std::stable_sort(result.begin(), result.end(),
                   [](const KnowledgeMatch& a, const KnowledgeMatch& b) { return a.score > b.score; });
  return result;
}

}  // namespace qv
