#pragma once
// A literal byte string found in raw bytes: three probe bytes chosen by rarity are compared 16 candidate
// positions at a time (32 where the processor has AVX2, 64 where it has AVX-512; first the rarest alone,
// then with the second rarest, each until they give too many false candidates), and only candidates where
// they agree are verified. Without case a letter probe is one compare of the byte with its case bit set;
// with AVX-512 the letter probes' differences from their bytes are ORed together and tested once, the case
// bit left out. The byte prefilter and the line finder's byte mode search with it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qv {

class Needle {
 public:
  Needle() = default;
  // Without `ignoreCase` bytes match exactly; with it ASCII letters match in either case.
  Needle(std::span<const std::uint8_t> bytes, bool ignoreCase);

  // What searches of one text learn of it: how often the two rarest probes agreed where the needle was not.
  // A text whose words share those bytes does so all through, so a caller that searches one buffer many
  // times keeps it from search to search, and the third probe joins once for the whole buffer.
  struct Misses {
    std::size_t oneProbe = 0;
    std::size_t twoProbe = 0;
  };

  // A probe as the search loops compare it: the candidate's byte at `at`, ORed with `fold`, must equal
  // `byte`.
  struct Probe {
    std::size_t at = 0;
    std::uint8_t byte = 0;
    std::uint8_t fold = 0;
  };

  // The line feeds of the bytes a search passed on its way, for a caller that counts the lines of what
  // it searches: the LFs of [from, end), and whether a CR was among those bytes (the LFs are then not
  // the line ends, and the caller counts them itself).
  struct LineFeeds {
    std::size_t end = 0;
    std::uint64_t count = 0;
    bool sawCr = false;
  };

  // The first occurrence at or after `from`; none for an empty needle or too short a range.
  std::optional<std::size_t> find(std::span<const std::uint8_t> bytes, std::size_t from = 0) const;
  // As find, counting the false candidates into `misses`, which later searches of the same text pass again.
  std::optional<std::size_t> find(std::span<const std::uint8_t> bytes, std::size_t from,
                                  Misses& misses) const;
  // As find with misses, counting the line feeds of the bytes it passes before `countEnd` and before
  // the occurrence into `feeds`, in the same pass as the probes where the processor has AVX2 or AVX-512;
  // elsewhere `feeds` ends at `from`, nothing counted.
  std::optional<std::size_t> find(std::span<const std::uint8_t> bytes, std::size_t from, Misses& misses,
                                  std::size_t countEnd, LineFeeds& feeds) const;
  // Whether that find counts on this processor (else a caller counts in pieces that stay in the cache).
  static bool countsLineFeeds();

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }  // letters lowered with ignoreCase
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  bool ignoreCase() const { return ignoreCase_; }
  // The probes' positions in the needle: the two rarest bytes, then the last digit of the rest or else
  // the rarest of the rest (the first again for a needle shorter than three).
  std::size_t probe1() const { return probe1_; }
  std::size_t probe2() const { return probe2_; }
  std::size_t probe3() const { return probe3_; }

 private:
  static constexpr std::size_t kShortNeedle = 16;

  std::optional<std::size_t> search(std::span<const std::uint8_t> bytes, std::size_t from, Misses& misses,
                                    std::size_t countEnd, LineFeeds* feeds) const;
  // Whether the needle lies at `at`; `end` bounds what may be read.
  bool verify(const std::uint8_t* at, const std::uint8_t* end) const;

  std::vector<std::uint8_t> bytes_;
  bool ignoreCase_ = false;
  std::size_t probe1_ = 0;
  std::size_t probe2_ = 0;
  std::size_t probe3_ = 0;
  std::size_t lastProbe_ = 0;  // the furthest of the three
  bool rarerFirst_ = true;     // the first probe's byte is the rarer of the two rarest
  // Per byte of the needle: the bits a candidate's byte is ORed with before the compare (the case bit of
  // a letter without case, else none), so that "equal after folding" is one compare.
  std::vector<std::uint8_t> fold_;
  // A short needle and its folds padded to 16 bytes, with the mask of its bytes: verified in one compare.
  alignas(16) std::uint8_t shortBytes_[kShortNeedle] = {};
  alignas(16) std::uint8_t shortFold_[kShortNeedle] = {};
  std::uint32_t shortMask_ = 0;
  // The probes in the order find compares them: the rarer of the two rarest first, and with the other
  // first. Made once: a search made for every line would build them again each time.
  Probe probes_[3] = {};
  Probe otherFirst_[3] = {};
};

}  // namespace qv
