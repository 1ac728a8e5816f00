#pragma once
// What the escape-sequence parser hands on: printable code points, C0 controls and whole sequences. It
// knows nothing of their meaning; the screen model gives them one.

#include <cstddef>
#include <cstdint>

namespace qv {

// The parameters of a CSI sequence. A value of 0 stands for both an empty and an explicit 0; each
// handler applies its own default.
struct VtParams {
  const std::uint16_t* values = nullptr;
  std::size_t count = 0;
  // Bit k: parameter k (from 0) was introduced by ':' rather than ';'.
  std::uint16_t subParamMask = 0;

  std::uint16_t at(std::size_t index) const { return index < count ? values[index] : 0; }
  bool isSub(std::size_t index) const { return index < 16 && (subParamMask >> index & 1U) != 0; }
};

struct VtBytes {
  const std::uint8_t* data = nullptr;
  std::size_t count = 0;
};

struct VtText {
  const char32_t* data = nullptr;
  std::size_t length = 0;
};

class VtHandler {
 public:
  virtual ~VtHandler() = default;
  virtual void print(char32_t codepoint) = 0;
  virtual void execute(std::uint8_t control) = 0;
  virtual void csiDispatch(const VtParams& params, std::uint8_t privateMarker, VtBytes intermediates,
                           std::uint8_t finalByte) = 0;
  virtual void escDispatch(VtBytes intermediates, std::uint8_t finalByte) = 0;
  virtual void oscDispatch(VtText text) = 0;
};

}  // namespace qv
