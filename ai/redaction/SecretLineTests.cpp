#include "ai/redaction/SecretLineTests.h"

#include <array>
#include <bit>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ai/redaction/BuiltinSecretPatterns.h"
#include "core/text/find/UnitSearch.h"

namespace qv {

namespace {

constexpr bool isAsciiSpace(char16_t c) {
  // Wider than \s: the information separators as well, so a skip never stops short of a real space.
  return c == u' ' || (c >= u'\t' && c <= u'\r') || (c >= 0x1C && c <= 0x1F);
}

constexpr char16_t asciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// Whether the units before `end` may be `ending` (lower case ASCII) ignoring case. Caseless matching
// is one code point for one, and only characters outside ASCII fold onto ASCII letters besides their
// own other case, so such a character may stand for any letter.
bool mayEndWith(std::u16string_view line, std::size_t end, std::u16string_view ending) {
  if (end < ending.size()) return false;
  const std::size_t from = end - ending.size();
  for (std::size_t i = 0; i < ending.size(); ++i) {
    const char16_t c = line[from + i];
    if (c < 0x80 && asciiLower(c) != ending[i]) return false;
  }
  return true;
}

// The units a test needs before it searches: an element's brackets, a URL's '@', ':' and '/', the
// session cookie's '=', the first letter of "bearer".
constexpr std::array<char16_t, 8> kMarkedUnits = {u'<', u'>', u'@', u':', u'/', u'=', u'b', u'B'};

void markUnits(std::u16string_view line, LineMarks& marks) {
  std::uint32_t units = 0;
  char16_t all = 0;
  std::size_t at = 0;
#if defined(__SSE2__)
  __m128i seen[kMarkedUnits.size()];
  for (__m128i& one : seen) one = _mm_setzero_si128();
  __m128i any = _mm_setzero_si128();
  for (; at + 8 <= line.size(); at += 8) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
    any = _mm_or_si128(any, block);
    for (std::size_t k = 0; k < kMarkedUnits.size(); ++k)
      seen[k] =
          _mm_or_si128(seen[k], _mm_cmpeq_epi16(block, _mm_set1_epi16(static_cast<short>(kMarkedUnits[k]))));
  }
  for (std::size_t k = 0; k < kMarkedUnits.size(); ++k)
    if (_mm_movemask_epi8(seen[k]) != 0) units |= 1u << k;
  alignas(16) char16_t lanes[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), any);
  for (const char16_t lane : lanes) all |= lane;
#endif
  for (; at < line.size(); ++at) {
    all |= line[at];
    for (std::size_t k = 0; k < kMarkedUnits.size(); ++k)
      if (line[at] == kMarkedUnits[k]) units |= 1u << k;
  }
  marks.units = units;
  marks.beyondAscii = all >= 0x80;
}

void collectNameEnds(std::u16string_view line, LineMarks& marks) {
  marks.nameEnds.clear();
  constexpr std::array<char16_t, 2> kMarks = {u':', u'='};
  for (std::size_t at = firstOfUnits(line, 0, kMarks); at < line.size();
       at = firstOfUnits(line, at + 1, kMarks)) {
    std::size_t back = at;
    while (back > 0 && isAsciiSpace(line[back - 1])) --back;
    if (back > 0 && (line[back - 1] == u'"' || line[back - 1] == u'\'')) --back;
    // A quote escaped inside a JSON string ("{\"password\":...}").
    if (back > 0 && line[back - 1] == u'\\') --back;
    if (back > 0) marks.nameEnds.push_back(back);
  }
}

// Whether some ':' or '=' of the line may close a name ending in one of `endings` (lower case ASCII),
// with an optional quote and spaces between, as "<name>\b["']?\s*[:=]" needs. Spaces outside ASCII
// are not skipped: meeting one answers yes.
bool mayAssignAfter(std::u16string_view line, const LineMarks& marks,
                    std::span<const std::u16string_view> endings) {
  for (const std::size_t back : marks.nameEnds) {
    if (line[back - 1] >= 0x80) return true;
    // Most marks close a number or a word of no such ending ("08:00:00"): their unit before is no
    // ending's last letter, and the endings are not compared.
    const char16_t last = asciiLower(line[back - 1]);
    for (const std::u16string_view ending : endings)
      if (ending.back() == last && mayEndWith(line, back, ending)) return true;
  }
  return false;
}

// "authorization", after an optional "proxy-".
bool mayHoldAuthorization(std::u16string_view line, const LineMarks& marks) {
  static constexpr std::array<std::u16string_view, 1> kEndings = {u"authorization"};
  return mayAssignAfter(line, marks, kEndings);
}

// password, passwd and pwd, passphrase, secret and its compounds, token and its compounds, the keys and
// the access key ids.
bool mayHoldPasswordAssignment(std::u16string_view line, const LineMarks& marks) {
  static constexpr std::array<std::u16string_view, 9> kEndings = {
      u"word", u"wd", u"phrase", u"secret", u"token", u"key", u"keyid", u"key_id", u"key-id"};
  return mayAssignAfter(line, marks, kEndings);
}

// AccountKey and SharedAccessKey, SharedSecretValue, SharedAccessSignature, and "sig" after ? or &. The
// pattern takes no quote before the '=': allowing one only lets more lines through.
bool mayHoldStorageKey(std::u16string_view line, const LineMarks& marks) {
  static constexpr std::array<std::u16string_view, 4> kEndings = {u"key", u"value", u"signature", u"sig"};
  return mayAssignAfter(line, marks, kEndings);
}

// The cookie names end in id (JSESSIONID, PHPSESSID, ASP.NET_SessionId, session_id, sessid, sid,
// connect.sid), in session (laravel_session, ci_session, .AspNetCore.Session), in auth (.ASPXAUTH),
// cookies or application; ASPSESSIONID takes any letters after it, so a line holding that name anywhere
// may match.
bool mayHoldSessionCookie(std::u16string_view line, const LineMarks& marks) {
  // Every alternative is followed by "\s*=": a line without '=' holds none.
  if (!marks.holds(u'=')) return false;
  static constexpr std::array<std::u16string_view, 5> kEndings = {u"id", u"session", u"auth", u"cookies",
                                                                  u"application"};
  if (mayAssignAfter(line, marks, kEndings)) return true;
  // Its last letter is found first: only d and D match d ignoring case.
  constexpr std::u16string_view kAnyLetters = u"aspsessionid";
  constexpr std::array<char16_t, 2> kLast = {u'd', u'D'};
  for (std::size_t at = firstOfUnits(line, 0, kLast); at < line.size();
       at = firstOfUnits(line, at + 1, kLast))
    if (mayEndWith(line, at + 1, kAnyLetters)) return true;
  return false;
}

// Every alternative of the case-sensitive key shapes starts with one of AKIA, ASIA, AIza, gh
// (gh[pousr]_), github_pat_, glpat-, xox, k_live_ ([sr]k_live_ from its k), sk- or npm_ and vnk_ (from
// their '_'). Whether the unit at `at` starts one of them.
bool keyShapeAt(std::u16string_view line, std::size_t at) {
  const std::u16string_view rest = line.substr(at);
  switch (rest.front()) {
    case u'A':
      return rest.starts_with(u"AKIA") || rest.starts_with(u"ASIA") || rest.starts_with(u"AIza");
    case u'g':
      return rest.starts_with(u"gh") || rest.starts_with(u"github_pat_") || rest.starts_with(u"glpat-");
    case u'x':
      return rest.starts_with(u"xox");
    case u'k':
      return rest.starts_with(u"k_live_") || (at > 0 && line[at - 1] == u's' && rest.starts_with(u"k-"));
    case u'_':
      return at >= 3 && (line.substr(at - 3, 4) == u"npm_" || line.substr(at - 3, 4) == u"vnk_");
    default:
      return false;
  }
}

// Each start above is also a pair of units that log text seldom holds (AK, AS, AI, gh, gi, gl, xo, k_,
// k-, and m_ or k_ before the '_'): eight places are tested for those pairs at once, and only a place
// holding one is read further. A scan stopping at every g, k and _ stopped several times a line.
bool mayHoldKeyShape(std::u16string_view line, const LineMarks&) {
  const auto pairAt = [&line](std::size_t at) {
    return keyShapeAt(line, at) || (at + 1 < line.size() && line[at + 1] == u'_' && keyShapeAt(line, at + 1));
  };
  std::size_t at = 0;
#if defined(__SSE2__)
  for (; at + 9 <= line.size(); at += 8) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at + 1));
    const auto is = [](__m128i units, char16_t unit) {
      return _mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(unit)));
    };
    const __m128i secondOfA =
        _mm_or_si128(_mm_or_si128(is(second, u'K'), is(second, u'S')), is(second, u'I'));
    const __m128i secondOfG =
        _mm_or_si128(_mm_or_si128(is(second, u'h'), is(second, u'i')), is(second, u'l'));
    const __m128i secondOfK = _mm_or_si128(is(second, u'_'), is(second, u'-'));
    const __m128i starts = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(is(first, u'A'), secondOfA), _mm_and_si128(is(first, u'g'), secondOfG)),
        _mm_or_si128(_mm_and_si128(is(first, u'x'), is(second, u'o')),
                     _mm_and_si128(_mm_or_si128(is(first, u'k'), is(first, u'm')), secondOfK)));
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(starts)); mask != 0;
         mask &= mask - 1, mask &= mask - 1) {
      // Two mask bits a unit: the lower one names the place.
      if (pairAt(at + static_cast<std::size_t>(std::countr_zero(mask)) / 2)) return true;
    }
  }
#endif
  for (; at < line.size(); ++at)
    if (keyShapeAt(line, at)) return true;
  return false;
}

// "bearer" ignoring case, found from its first letter (rarer in text than its last). A line with a unit
// outside ASCII may hold it in letters that fold onto it.
bool mayHoldBearer(std::u16string_view line, const LineMarks& marks) {
  if (marks.beyondAscii) return true;
  if (!marks.holds(u'b') && !marks.holds(u'B')) return false;
  constexpr std::u16string_view kBearer = u"bearer";
  constexpr std::array<char16_t, 2> kFirst = {u'b', u'B'};
  for (std::size_t at = firstOfUnits(line, 0, kFirst); at + kBearer.size() <= line.size();
       at = firstOfUnits(line, at + 1, kFirst))
    if (mayEndWith(line, at + kBearer.size(), kBearer)) return true;
  return false;
}

// An element's '<' with a '>' after it.
bool mayHoldElement(std::u16string_view line, const LineMarks& marks) {
  if (!marks.holds(u'<') || !marks.holds(u'>')) return false;
  constexpr std::array<char16_t, 1> kOpen = {u'<'};
  constexpr std::array<char16_t, 1> kClose = {u'>'};
  const std::size_t open = firstOfUnits(line, 0, kOpen);
  return open < line.size() && firstOfUnits(line, open + 1, kClose) < line.size();
}

// A scheme's "://" with an '@' after it.
bool mayHoldUrlCredentials(std::u16string_view line, const LineMarks& marks) {
  if (!marks.holds(u'@') || !marks.holds(u':') || !marks.holds(u'/')) return false;
  constexpr std::array<char16_t, 1> kAt = {u'@'};
  const std::size_t scheme = firstOfText(line, 0, u"://");
  return scheme != std::u16string_view::npos && firstOfUnits(line, scheme + 3, kAt) < line.size();
}

// "cookie" (after an optional "set-") before a ':' or '='.
bool mayHoldCookieHeader(std::u16string_view line, const LineMarks& marks) {
  static constexpr std::array<std::u16string_view, 1> kEndings = {u"cookie"};
  return mayAssignAfter(line, marks, kEndings);
}

// "eyJ", "eyA" or "ewo" (a JSON text's start in base64url), case as written. All three units are
// compared eight places at once: a search stopping at each 'e' stopped at most words of a line.
bool mayHoldJwt(std::u16string_view line, const LineMarks&) {
  const auto startsAt = [&line](std::size_t at) {
    const std::u16string_view start = line.substr(at, 3);
    return start == u"eyJ" || start == u"eyA" || start == u"ewo";
  };
  std::size_t at = 0;
#if defined(__SSE2__)
  const auto is = [](__m128i units, char16_t unit) {
    return _mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(unit)));
  };
  for (; at + 10 <= line.size(); at += 8) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at + 1));
    const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at + 2));
    const __m128i afterY = _mm_and_si128(is(second, u'y'), _mm_or_si128(is(third, u'J'), is(third, u'A')));
    const __m128i afterW = _mm_and_si128(is(second, u'w'), is(third, u'o'));
    if (_mm_movemask_epi8(_mm_and_si128(is(first, u'e'), _mm_or_si128(afterY, afterW))) != 0) return true;
  }
#endif
  for (; at + 3 <= line.size(); ++at)
    if (line[at] == u'e' && startsAt(at)) return true;
  return false;
}

// A key block's opening marker, case as written: the rule's line form starts with it.
bool mayOpenPrivateKey(std::u16string_view line, const LineMarks& marks) {
  // Few lines hold a 'B' at all, and the marks know it without a search.
  if (!marks.holds(u'B')) return false;
  return firstOfText(line, 0, u"BEGIN ") != std::u16string_view::npos;
}

struct LineTestOf {
  std::u16string_view shortName;
  SecretLineTest test;
};

constexpr LineTestOf kLineTests[] = {
    {u"authorization-header", mayHoldAuthorization},
    {u"storage-key", mayHoldStorageKey},
    {u"api-key-shapes", mayHoldKeyShape},
    {u"session-cookie", mayHoldSessionCookie},
    {u"bearer-token", mayHoldBearer},
    {u"password-element", mayHoldElement},
    {u"url-credentials", mayHoldUrlCredentials},
    {u"cookie-header", mayHoldCookieHeader},
    {u"jwt", mayHoldJwt},
};

}  // namespace

bool LineMarks::holds(char16_t unit) const {
  for (std::size_t k = 0; k < kMarkedUnits.size(); ++k)
    if (kMarkedUnits[k] == unit) return (units & (1u << k)) != 0;
  return true;  // a unit not marked may be anywhere
}

void findLineMarks(std::u16string_view line, LineMarks& marks) {
  collectNameEnds(line, marks);
  markUnits(line, marks);
}

void findNameEnds(std::u16string_view line, LineMarks& marks) {
  collectNameEnds(line, marks);
  marks.units = ~0u;
  marks.beyondAscii = true;
}

SecretLineTest assignmentPatternLineTest() {
  return mayHoldPasswordAssignment;
}

SecretLineTest secretLineTestFor(std::u16string_view pattern, bool matchCase) {
  if (pattern == kPrivateKeyLine.pattern && matchCase == kPrivateKeyLine.matchCase) return mayOpenPrivateKey;
  for (const BuiltinSecretPattern& entry : builtinSecretPatterns()) {
    if (entry.pattern != pattern || entry.matchCase != matchCase) continue;
    for (const LineTestOf& known : kLineTests)
      if (known.shortName == entry.shortName) return known.test;
  }
  return nullptr;
}

}  // namespace qv
