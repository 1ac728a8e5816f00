#pragma once
// The byte-at-a-time reader of a shell's output: UTF-8 text mixed with ECMA-48 and xterm control
// functions. It decodes UTF-8 itself, in text and inside OSC strings, and reads DCS, SOS, PM and APC
// strings to their end without handing them on. Its state lasts between reads, so a sequence split
// across two reads is handled whole.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "terminal/parser/VtHandler.h"

namespace qv {

class VtParser {
 public:
  static constexpr std::size_t kMaxParams = 16;
  static constexpr std::uint16_t kMaxParamValue = 65535;
  static constexpr std::size_t kMaxIntermediates = 2;
  static constexpr std::size_t kMaxOscText = 4096;

  enum State : std::uint8_t {
    kGround = 0,
    kEscape = 1,
    kEscapeIntermediate = 2,
    kCsiEntry = 3,
    kCsiParam = 4,
    kCsiIntermediate = 5,
    kCsiIgnore = 6,
    kOscString = 7,
    kIgnoredString = 8,
  };

  // Consumes one byte, calling the handler at most once.
  void feed(std::uint8_t byte, VtHandler& handler);

  State state() const { return static_cast<State>(state_); }

 private:
  void feedString(std::uint8_t byte, VtHandler& handler);
  void endString(VtHandler& handler);
  void feedSequence(std::uint8_t byte, VtHandler& handler);
  void feedGround(std::uint8_t byte, VtHandler& handler);
  void feedEscape(std::uint8_t byte, VtHandler& handler);
  void feedEscapeIntermediate(std::uint8_t byte, VtHandler& handler);
  void feedCsi(std::uint8_t byte, VtHandler& handler);
  void feedCsiIntermediate(std::uint8_t byte, VtHandler& handler);
  void feedCsiIgnore(std::uint8_t byte, VtHandler& handler);
  void feedOscText(std::uint8_t byte);
  void appendOsc(char32_t codepoint);
  void paramByte(std::uint8_t byte);
  void storeIntermediate(std::uint8_t byte);
  void dispatchCsi(std::uint8_t finalByte, VtHandler& handler);
  void clearSequence();
  // Starts a UTF-8 sequence for a lead byte; false when the byte leads none.
  bool startUtf8(std::uint8_t byte);
  // Shifts in a continuation byte; true with the finished (checked) code point in `out`.
  bool continueUtf8(std::uint8_t byte, char32_t& out);

  std::uint8_t state_ = kGround;
  std::uint32_t utf8Value_ = 0;
  std::uint8_t utf8Pending_ = 0;
  std::uint32_t utf8Min_ = 0;
  std::array<std::uint16_t, kMaxParams> params_{};
  std::size_t paramCount_ = 0;
  std::uint16_t subParamMask_ = 0;
  bool paramOverflow_ = false;
  std::uint8_t privateMarker_ = 0;
  std::array<std::uint8_t, kMaxIntermediates> intermediates_{};
  std::size_t intermediateCount_ = 0;
  std::u32string oscText_;
  bool oscOverflow_ = false;
  bool stringEsc_ = false;
};

}  // namespace qv
