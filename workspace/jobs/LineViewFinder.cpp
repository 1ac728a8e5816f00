/*
 * Runs finds and counts over a document as slices of a line finder. Both entry points turn the
 * view's settings into a query and share one function that duplicates the source, fills the
 * finder's parameters and prepares the scan. The caller then steps it repeatedly; the finder state
 * left by the last call decides whether the scan goes on and what the retry and failure getters
 * answer.
 */
#include "workspace/jobs/LineViewFinder.h"

#include <algorithm>

#include "documents/session/DocumentSession.h"
#include "search/linefinder/LineFinder.h"

namespace qv {

namespace {

constexpr std::u16string_view kLineFinderFailed = u"Search failed";

// The line finder and the source it reads, which lives as long as the scan.
class LineFinderScan final : public IFindScan {
 public:
  LineFinderScan(std::unique_ptr<FileSource> source, LineFinder::Params params, bool counting)
      : source_(std::move(source)), finder_(*source_, std::move(params)), counting_(counting) {}

  FinderState prepare() { return state_ = finder_.prepare(); }

  // A find returns false at its first match, which then waits in takeMatches. A count moves past
  // each match and goes on until the finder pauses or ends, or maxMatches are stored.
  bool step(std::uint64_t maxBytes, std::size_t maxMatches, const std::atomic<bool>* cancel) override {
    for (std::size_t found = 0; found < maxMatches && going(); ++found) {
      state_ = finder_.step(maxBytes, cancel);
      if (going()) return true;
      if (state_ != FinderState::found) return false;
      matches_.push_back({finder_.matchBegin(), finder_.matchEnd() - finder_.matchBegin()});
      if (!counting_) return false;
      state_ = finder_.continueAfterMatch();
    }
    // Storing maxMatches ends the slice, not the scan: the state after the last match tells
    // whether more can follow.
    return going();
  }

  double progress() const override {
    // A count starts at byte 0, so its position over the size is the share done. A find may start
    // anywhere and wrap, so it measures bytes examined: 30 of a 120-byte range gives 0.25.
    if (counting_) {
      const std::uint64_t size = finder_.dataEnd();
      return size == 0 ? 1.0 : std::min(1.0, double(finder_.position()) / double(size));
    }
    const std::uint64_t range = finder_.dataEnd() - finder_.dataStart();
    return range == 0 ? 1.0 : std::min(1.0, double(finder_.bytesExamined()) / double(range));
  }

  std::vector<FindMatch> takeMatches() override { return std::exchange(matches_, {}); }
  bool wrapped() const override { return finder_.wrapped(); }

  std::int64_t retryAfterMs() const override {
    return state_ == FinderState::waiting ? finder_.retryAfterMs() : 0;
  }

  bool waitingForReader() const override {
    return state_ == FinderState::waiting && finder_.waitingForReader();
  }

  std::u16string failure() const override {
    if (state_ != FinderState::failed) return {};
    return finder_.errorText().empty() ? std::u16string(kLineFinderFailed) : finder_.errorText();
  }

 private:
  // A finder that waits for a busy source reads again at its next step.
  bool going() const { return state_ == FinderState::ready || state_ == FinderState::waiting; }

  // Declared before finder_, which holds on to a reference to it: members are destroyed in reverse
  // order, so the source outlives the finder.
  std::unique_ptr<FileSource> source_;
  LineFinder finder_;
  bool counting_;
  FinderState state_ = FinderState::ready;
  std::vector<FindMatch> matches_;
};

SearchQuery searchQueryOf(const FindSettings& settings) {
  SearchQuery query;
  query.text = settings.text;
  query.regex = settings.regex;
  query.matchCase = settings.matchCase;
  query.wrap = settings.wrap;
  query.fieldCondition = settings.structured;
  return query;
}

FindStart startLineFinderScan(DocumentSession& document, SearchQuery query, SearchDirection direction,
                              std::uint64_t start, bool counting) {
  FindStart started;
  auto source = document.duplicateSource();
  if (!source) {
    started.unreadable = true;
    return started;
  }
  LineFinder::Params params;
  params.query = std::move(query);
  params.direction = direction;
  params.start = start;
  params.encoding = document.encoding();
  params.end = document.size();
  params.lineLimit = document.options().lineLimit;
  params.format = document.format();
  auto scan = std::make_unique<LineFinderScan>(std::move(*source), std::move(params), counting);
  const FinderState prepared = scan->prepare();
  // A count whose preparation is neither ready nor failed leaves both scan and refusal empty.
  if (prepared == FinderState::failed) {
    started.refusal = scan->failure();
  } else if (prepared == FinderState::ready || !counting) {
    // A find over nothing still runs, so that its first slice reports "No matches".
    started.scan = std::move(scan);
  }
  return started;
}

}  // namespace

FindStart LineViewFinder::startFind(DocumentSession& document, const FindSettings& query,
                                    SearchDirection direction, std::uint64_t start) {
  return startLineFinderScan(document, searchQueryOf(query), direction, start, false);
}

FindStart LineViewFinder::startCount(DocumentSession& document, const FindSettings& query) {
  SearchQuery counted = searchQueryOf(query);
  // One pass from byte 0 covers the data, so the view's wrap setting is dropped.
  counted.wrap = false;
  return startLineFinderScan(document, std::move(counted), SearchDirection::next, 0, true);
}

}  // namespace qv
