#pragma once
// What the Go To dialog shows and accepts, apart from its widgets: the three choices (a line number, a
// byte offset, a date and time), the hint line, the text put into the box, and the reading of what was
// typed with the messages for bad input. The window builds its dialog over this model.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/time/TimeValue.h"
#include "documents/timeindex/TimeSummary.h"

namespace qv {

enum class GoToChoice : std::uint8_t { line, offset, time };
enum class GoToHintRole : std::uint8_t { hint = 1, error = 2 };

struct GoToDialogState {
  std::uint64_t caretLine = 0;  // 1-based; 0 when not known
  std::uint64_t lineCount = 0;  // 0 when not known
  std::uint64_t caretOffset = 0;
  std::uint64_t dataSize = 0;
  bool preferOffset = false;  // the view shows no line numbers
  bool timesAvailable = false;
  std::u16string timeDescription;
  std::u16string defaultTime;
  bool startWithTime = false;
};

struct GoToResult {
  bool isOffset = false;
  bool timeChosen = false;
  std::uint64_t value = 0;  // the line or the offset
  RecordTime time;          // a date and time (kind instant or local)

  friend bool operator==(const GoToResult&, const GoToResult&) = default;
};

class GoToDialogModel {
 public:
  static constexpr std::size_t kMaxInput = 126;

  explicit GoToDialogModel(GoToDialogState state);

  // "Go To", or "Go To Time" when it opens on the date and time.
  std::u16string title() const;
  GoToChoice choice() const { return choice_; }
  // Changes the choice: the hint is restored and the box refilled.
  void choose(GoToChoice choice);

  const std::u16string& hint() const { return hint_; }
  GoToHintRole hintRole() const { return errorShown_ ? GoToHintRole::error : GoToHintRole::hint; }
  bool goEnabled() const { return choice_ != GoToChoice::time || state_.timesAvailable; }
  // What the box is filled with on a choice change, all of it selected.
  const std::u16string& boxText() const { return boxText_; }
  // The box changed: an error shown gives way to the hint again.
  void boxEdited();

  // "Go": the result, or nothing with the error shown in the hint and the dialog left open.
  std::optional<GoToResult> go(std::u16string_view boxText);

 private:
  void showHint();
  std::nullopt_t fail(std::u16string_view message);
  std::optional<GoToResult> readTime(std::u16string_view text);
  std::optional<GoToResult> readNumber(std::u16string_view text);

  GoToDialogState state_;
  GoToChoice choice_;
  std::u16string hint_;
  std::u16string boxText_;
  bool errorShown_ = false;
};

// The dialog's description of a document's time range, and whether a date and time can be chosen.
struct GoToTimeDescription {
  std::u16string text;
  bool timesAvailable = false;
};
GoToTimeDescription describeGoToTimes(const TimeSpan& span, bool plainText);

// The time put into the box: the current record's date and time when it has one, else the first time
// of the range; " UTC" is written "Z" so that it reads back as typed.
std::u16string defaultGoToTime(const std::optional<RecordTime>& currentRecordTime, const TimeSpan& span);

}  // namespace qv
