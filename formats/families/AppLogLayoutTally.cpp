/*
 * Finds the token order that most lines of a log sample share in their heads. Each added line is
 * reduced to the sequence of its token kinds, and equal sequences share one entry with a line
 * count. The layout is worked out from those entries on request, so adding lines and asking for a
 * layout can alternate.
 */
#include "formats/families/AppLogLayoutTally.h"

#include <algorithm>

#include "core/text/find/CharClass.h"
#include "formats/families/AppLogHead.h"
#include "formats/families/LineRecognisers.h"

namespace qv {

namespace {

constexpr std::uint16_t kMaxSupport = 65535;

// Timestamp then level, followed by nothing, by one component, or by bracketed names only: the default
// reading already handles it.
bool isStandardOrder(const AppLogLayoutTally::Sequence& seq) {
  if (seq.count < 2 || seq.kinds[0] != AppLogTokenKind::Timestamp || seq.kinds[1] != AppLogTokenKind::Level)
    return false;
  if (seq.count == 3 && seq.kinds[2] == AppLogTokenKind::Component) return true;
  // With just a timestamp and a level the range is empty, so all_of holds and the order counts as
  // standard.
  return std::all_of(seq.kinds.begin() + 2, seq.kinds.begin() + seq.count,
                     [](AppLogTokenKind k) { return k == AppLogTokenKind::Bracketed; });
}

AppLogLayout layoutOf(const AppLogLayoutTally::Sequence& seq, std::size_t support) {
  AppLogLayout layout;
  layout.count = seq.count;
  layout.tokenKinds = seq.kinds;
  // Capped before the cast, since a support of 65536 would otherwise wrap to 0.
  layout.support = static_cast<std::uint16_t>(std::min<std::size_t>(support, kMaxSupport));
  // Looked up over the whole sequence first, because a bracket may stand before the component. In
  // timestamp, bracketed, level, component the bracket becomes the thread; without the component
  // it would be the component itself. Later brackets are contexts.
  bool hasComponent = seq.has(AppLogTokenKind::Component);
  bool componentSeen = false;
  bool bracketSeen = false;
  for (std::size_t i = 0; i < seq.count; ++i) {
    AppLogSlot slot = AppLogSlot::Context;
    switch (seq.kinds[i]) {
      case AppLogTokenKind::Timestamp:
        slot = AppLogSlot::Timestamp;
        break;
      case AppLogTokenKind::Level:
        slot = AppLogSlot::Level;
        break;
      case AppLogTokenKind::Component:
        slot = componentSeen ? AppLogSlot::Context : AppLogSlot::Component;
        componentSeen = true;
        break;
      default:
        if (!bracketSeen) slot = hasComponent ? AppLogSlot::Thread : AppLogSlot::Component;
        bracketSeen = true;
        break;
    }
    layout.tokenRoles[i] = slot;
  }
  return layout;
}

}  // namespace

bool AppLogLayoutTally::Sequence::has(AppLogTokenKind kind) const {
  return std::find(kinds.begin(), kinds.begin() + count, kind) != kinds.begin() + count;
}

bool AppLogLayoutTally::Sequence::beginsWith(const Sequence& prefix) const {
  return prefix.count <= count &&
         std::equal(prefix.kinds.begin(), prefix.kinds.begin() + prefix.count, kinds.begin());
}

bool AppLogLayoutTally::Sequence::sameKinds(const Sequence& other) const {
  return count == other.count && std::equal(kinds.begin(), kinds.begin() + count, other.kinds.begin());
}

void AppLogLayoutTally::addLine(std::u16string_view line) {
  if (line.empty() || isSpaceOrTab(line[0]) || line[0] == u'\r' || line[0] == u'\n') return;
  HeadTokens tokens = tokenizeHead(line);
  Sequence seq;
  seq.count = static_cast<std::uint8_t>(tokens.count);
  for (std::size_t i = 0; i < tokens.count; ++i) seq.kinds[i] = tokens.tokens[i].kind;
  if (!seq.has(AppLogTokenKind::Timestamp) || !seq.has(AppLogTokenKind::Level)) return;
  // Counted only past both checks, so lines without a full head do not weigh on the share that
  // layout() demands.
  ++counted_;
  auto same = std::find_if(seen_.begin(), seen_.end(), [&](const Sequence& s) { return s.sameKinds(seq); });
  if (same == seen_.end()) {
    seq.lines = 1;
    seen_.push_back(seq);
  } else {
    ++same->lines;
  }
}

AppLogLayout AppLogLayoutTally::layout() const {
  const Sequence* winner = nullptr;
  std::size_t best = 0;
  for (const Sequence& candidate : seen_) {
    std::size_t support = 0;
    for (const Sequence& other : seen_) {
      // A longer head also backs its own prefix. If 4 lines read timestamp, bracketed, level and 5
      // more add a component, the shorter order has support 9 and the longer 5.
      if (other.beginsWith(candidate)) support += other.lines;
    }
    if (!winner || support > best || (support == best && candidate.count < winner->count)) {
      winner = &candidate;
      best = support;
    }
  }
  // The winner needs two lines and 60% of those counted: 6 of 10 pass, 5 of 10 do not.
  if (!winner || best <= 1 || best * 10 < counted_ * 6 || isStandardOrder(*winner)) return {};
  return layoutOf(*winner, best);
}

}  // namespace qv
