#pragma once
// Guesses the built-in format of a file from its name and two samples of its text (one from the start,
// one from later on), with a score, the reasons and the candidates it turned down. A pure function.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/catalogue/BuiltinFormats.h"
#include "formats/families/AppLogLayoutTally.h"

namespace qv {

struct DetectionCandidate {
  FormatKind kind = kFormatText;
  std::int32_t score = 0;  // 0 to 100
  bool rejected = false;   // considered and turned down; the reasons say why
  std::vector<std::u16string> reasons;
  std::uint64_t columns = 0;  // delimited candidates: the column count
};

struct ContentDetection {
  FormatKind kind = kFormatText;  // the winner; text when nothing convinced
  std::int32_t score = 0;
  std::vector<DetectionCandidate> candidates;  // best first
  std::uint64_t sampledLines = 0;
  std::uint64_t sampledChars = 0;
  double elapsedMicroseconds = 0;  // set by a caller that times the detection
  // The head orders of the head sample's lines, for a format context made next from the same head.
  HeadLayoutLines headLayout;

  // The first candidate when it is the chosen kind and not rejected.
  std::optional<DetectionCandidate> winningCandidate() const;
};

// Scores below this never win: the result is plain text.
inline constexpr std::int32_t kMinWinningScore = 50;

// 3 high (above 84), 2 medium (60 to 84), 1 low (1 to 59), 0 none.
int confidenceLevel(std::int32_t score);

// An IIS log's file name: "ex" (after an optional "u_"), then 4 to 8 digits or "tend" and 1 to 6 digits,
// an optional "_x" and ".log", in any case: u_ex240101.log, ex2401.log, u_extend12.log, u_ex24010112_x.log.
bool isIisLogFileName(std::u16string_view name);

// What the caller reads of a detection: every candidate with its reasons, or only the chosen kind and
// score (with the head layout). For the choice alone the application-log step runs first, and a step
// whose best score stays below its score cannot change the winner and is not run; the candidates are
// then only those of the steps that ran, and some turned-down ones may be missing. Should two kinds tie for
// the win, every step runs, so that the tie is settled in the usual order.
enum class DetectionDepth : std::uint8_t { everything, choiceOnly };

// Only the name and extension of `path` are used; the first line of `tail` is skipped (it may be partial).
ContentDetection detectFormatByContent(std::u16string_view path, std::u16string_view head,
                                       std::u16string_view tail,
                                       DetectionDepth depth = DetectionDepth::everything);

// The kind alone.
FormatKind detectFormatKind(std::u16string_view path, std::u16string_view head, std::u16string_view tail);

}  // namespace qv
