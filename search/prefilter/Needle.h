#pragma once
// A literal byte string found in raw bytes: two probe bytes chosen by rarity are compared 16 candidate
// positions at a time (32 where the processor has AVX2), and only candidates where both agree are
// verified. The byte prefilter and the line finder's byte mode search with it.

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

  // The first occurrence at or after `from`; none for an empty needle or too short a range.
  std::optional<std::size_t> find(std::span<const std::uint8_t> bytes, std::size_t from = 0) const;

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }  // letters lowered with ignoreCase
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  bool ignoreCase() const { return ignoreCase_; }
  std::size_t probe1() const { return probe1_; }
  std::size_t probe2() const { return probe2_; }

 private:
  bool verify(const std::uint8_t* at) const;
  bool probesAgree(const std::uint8_t* at) const;

  std::vector<std::uint8_t> bytes_;
  bool ignoreCase_ = false;
  std::size_t probe1_ = 0;
  std::size_t probe2_ = 0;
};

}  // namespace qv
