#include "formats/extraction/FieldBuilding.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "core/json/JsonParser.h"
#include "core/text/find/CharClass.h"

namespace qv {

namespace {

constexpr std::size_t kMaxNumberUnits = 512;
constexpr std::size_t kProbeGroup = 8;
// Work allowed to the embedded-JSON search per unit of the line (scans plus parse attempts), on top of
// a fixed allowance; only lines built to defeat the memo of closers come near it.
constexpr std::size_t kJsonSearchWorkPerUnit = 8;
constexpr std::size_t kJsonSearchBaseWork = 65536;
// Past this the search's per-thread buffers are released, so that one long line does not pin them.
constexpr std::size_t kKeptCloserUnits = 65536;

bool isOpener(char16_t c) {
  return c == u'{' || c == u'[';
}

bool isCloser(char16_t c) {
  return c == u'}' || c == u']';
}

// Closers of the openers of one line, found by scans that each start outside strings at an opener.
// A scan records the closer of every opener it passes outside a string and jumps over openers whose
// closer is already known, so that most units are walked once. An opener with more open brackets
// inside it than the JSON reader's depth limit can never parse: it counts as never closed, which keeps
// the scan's stack small.
class BracketMatcher {
 public:
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
  static constexpr std::uint32_t kNever = 0xFFFFFFFE;

  // `closers` is the caller's buffer, reused from line to line.
  BracketMatcher(std::u16string_view text, std::size_t& budget, std::vector<std::uint32_t>& closers)
      : text_(text), closers_(closers), budget_(budget) {
    closers_.assign(text.size(), kUnknown);
  }

  // The closer that brings the depth back to zero, kNever when none does or it cannot parse, kUnknown
  // when the work budget ran out.
  std::uint32_t closerOf(std::size_t opener) {
    if (closers_[opener] == kUnknown) scanFrom(opener);
    return closers_[opener];
  }

 private:
  static constexpr std::size_t kMaxUsefulDepth = 130;

  // The innermost kMaxUsefulDepth + 1 open brackets, in a ring: the outermost one drops out when
  // another opens.
  void open(std::size_t at) {
    if (openCount_ == kRingSize) {
      closers_[ring_[firstOpen_]] = kNever;
      firstOpen_ = (firstOpen_ + 1) % kRingSize;
      --openCount_;
    }
    ring_[(firstOpen_ + openCount_++) % kRingSize] = static_cast<std::uint32_t>(at);
  }
  std::uint32_t innermost() const { return ring_[(firstOpen_ + openCount_ - 1) % kRingSize]; }

  void scanFrom(std::size_t opener) {
    firstOpen_ = openCount_ = 0;
    open(opener);
    bool inString = false;
    std::size_t i = opener + 1;
    while (i < text_.size() && openCount_ > 0) {
      if (budget_ == 0) return;
      --budget_;
      char16_t c = text_[i];
      if (inString) {
        if (c == u'\\') {
          i += 2;
          continue;
        }
        inString = c != u'"';
        ++i;
        continue;
      }
      if (c == u'"') {
        inString = true;
      } else if (isOpener(c)) {
        std::uint32_t known = closers_[i];
        if (known == kNever) break;
        if (known != kUnknown) {
          i = known + 1;
          continue;
        }
        open(i);
      } else if (isCloser(c)) {
        closers_[innermost()] = static_cast<std::uint32_t>(i);
        --openCount_;
      }
      ++i;
    }
    for (std::size_t k = 0; k < openCount_; ++k) closers_[ring_[(firstOpen_ + k) % kRingSize]] = kNever;
  }

  static constexpr std::size_t kRingSize = kMaxUsefulDepth + 1;

  std::u16string_view text_;
  std::vector<std::uint32_t>& closers_;  // by position; only openers' entries are used
  std::array<std::uint32_t, kRingSize> ring_{};
  std::size_t firstOpen_ = 0;
  std::size_t openCount_ = 0;
  std::size_t& budget_;
};

}  // namespace

std::optional<double> parseStrictNumber(std::u16string_view text, bool decimalsAllowed) {
  if (text.empty() || text.size() > kMaxNumberUnits) return std::nullopt;
  std::size_t i = (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
  bool digit = false;
  bool dot = false;
  bool exponent = false;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    if (isAsciiDigit(c)) {
      digit = true;
    } else if (c == u'.' && decimalsAllowed && !dot && !exponent) {
      dot = true;
    } else if ((c == u'e' || c == u'E') && decimalsAllowed && digit && !exponent) {
      exponent = true;
      if (i + 1 < text.size() && (text[i + 1] == u'+' || text[i + 1] == u'-')) ++i;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;

  char narrow[kMaxNumberUnits + 1];
  std::size_t length = 0;
  for (char16_t c : text.substr(text[0] == u'+' ? 1 : 0)) narrow[length++] = static_cast<char>(c);
  double value = 0;
  auto [end, error] = std::from_chars(narrow, narrow + length, value);
  if (error != std::errc() || end == narrow) return std::nullopt;
  return value;
}

std::optional<std::size_t> firstNonBlank(std::u16string_view text) {
  std::size_t pos = text.find_first_not_of(u" \t");
  if (pos == std::u16string_view::npos) return std::nullopt;
  return pos;
}

std::u16string mapStringCase(std::u16string_view text, std::uint32_t flags) {
  std::u16string copy(text);
  if ((flags & (kMapLowerCase | kMapUpperCase)) == 0) return copy;
  for (char16_t& c : copy) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;  // a mapping that leaves the BMP would change the length
    UChar32 mapped = (flags & kMapLowerCase) ? u_tolower(c) : u_toupper(c);
    if (mapped <= 0xFFFF) c = static_cast<char16_t>(mapped);
  }
  return copy;
}

bool isHexToken(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char16_t c) { return isHexDigit(c) || c == u'-' || c == u'x' || c == u'X'; });
}

std::u16string joinNonEmpty(const std::vector<std::u16string>& texts) {
  std::u16string joined;
  for (const auto& text : texts) {
    if (text.empty()) continue;
    if (!joined.empty()) joined += u", ";
    joined += text;
  }
  return joined.empty() ? std::u16string(u"none") : joined;
}

std::optional<std::pair<std::size_t, std::size_t>> findEmbeddedJson(std::u16string_view text,
                                                                    JsonNode& tree) {
  if (text.size() >= BracketMatcher::kNever) return std::nullopt;
  thread_local std::vector<std::uint32_t> closers;
  std::size_t budget = kJsonSearchBaseWork + kJsonSearchWorkPerUnit * text.size();
  BracketMatcher matcher(text, budget, closers);
  std::optional<std::pair<std::size_t, std::size_t>> found;
  for (std::size_t open = 0; open < text.size(); ++open) {
    if (!isOpener(text[open])) continue;
    std::uint32_t close = matcher.closerOf(open);
    if (close == BracketMatcher::kUnknown) break;
    if (close == BracketMatcher::kNever) continue;
    std::size_t length = close + 1 - open;
    if (length > kRecordJsonLimits.maxLength) continue;  // the parser refuses it unread
    if (length > budget) break;
    budget -= length;
    if (parseJsonInto(text.substr(open, length), kRecordJsonLimits, tree)) {
      found = std::pair{open, close + 1};
      break;
    }
  }
  if (closers.capacity() > kKeptCloserUnits) std::vector<std::uint32_t>().swap(closers);
  return found;
}

std::optional<std::pair<std::size_t, std::size_t>> findEmbeddedJson(std::u16string_view text) {
  thread_local JsonNode tree;
  auto found = findEmbeddedJson(text, tree);
  if (found && found->second - found->first > kKeptCloserUnits) tree = JsonNode();
  return found;
}

std::optional<std::size_t> findIgnoreAsciiCase(std::u16string_view text, const AsciiNeedle& needle,
                                               std::size_t start, std::size_t limit) {
  const std::u16string& lower = needle.lower;
  if (lower.empty() || text.size() < lower.size()) return std::nullopt;
  const std::size_t end = std::min(text.size() - lower.size() + 1, limit);
  auto verify = [&](std::size_t at) {
    for (std::size_t k = 0; k < lower.size(); ++k) {
      if (lowerAsciiUnit(text[at + k]) != lower[k]) return false;
    }
    return true;
  };
  const std::size_t p1 = std::min(needle.probe1, lower.size() - 1);
  const std::size_t p2 = std::min(needle.probe2, lower.size() - 1);
  const char16_t lower1 = lower[p1], upper1 = upperAsciiUnit(lower1);
  const char16_t lower2 = lower[p2], upper2 = upperAsciiUnit(lower2);
  std::size_t at = start;
  while (at < end && at + p2 + kProbeGroup <= text.size()) {
    unsigned mask = 0;
    for (std::size_t k = 0; k < kProbeGroup; ++k) {
      char16_t a = text[at + k + p1];
      char16_t b = text[at + k + p2];
      bool hit = (a == lower1 || a == upper1) && (b == lower2 || b == upper2);
      mask |= static_cast<unsigned>(hit) << k;
    }
    for (std::size_t k = 0; mask != 0 && k < kProbeGroup && at + k < end; ++k) {
      if ((mask >> k) & 1u && verify(at + k)) return at + k;
    }
    at += kProbeGroup;
  }
  for (; at < end; ++at) {
    if (verify(at)) return at;
  }
  return std::nullopt;
}

std::u16string_view archiveProblemForError(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::NotFound:
    case ErrorKind::FileChanged:
      return u"it is not there (or the entry is not in the archive)";
    case ErrorKind::AccessDenied:
    case ErrorKind::SharingViolation:
    case ErrorKind::IoError:
    case ErrorKind::TimedOut:
      return u"it could not be read";
    case ErrorKind::Cancelled:
      return u"cancelled";
    case ErrorKind::Unsupported:
      return u"the archive's format or compression is not supported (Varnek reads ZIP, GZIP, ZSTD, TAR, "
             u"TAR.GZ, TAR.ZST, 7Z, RAR, XZ, TAR.XZ, BZIP2, TAR.BZ2 and LZ4)";
    case ErrorKind::LimitExceeded:
      return u"a safety limit stopped reading it (entries, size, expansion ratio or decoder memory)";
    case ErrorKind::ShareBusy:
      return u"Varnek is reading other compressed files now - it tries again shortly";
    default:
      return u"the archive is damaged or truncated";
  }
}

}  // namespace qv
