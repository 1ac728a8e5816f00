#pragma once
// Records written over several lines: how far a record may grow, the framing step that tells where the
// next record begins, and the parser that turns one framed record (lines joined by "\n") into fields.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

struct FormatContext;
struct LineHead;
struct ParsedRecord;

inline constexpr std::uint64_t kMaxRecordLines = 2000;
inline constexpr std::uint64_t kMaxRecordBytes = 4 * 1024 * 1024;

struct FramingLimits {
  bool multiLine = false;
  std::uint8_t mode =
      0;  // 0 one line per record; 1 decided by the line alone; 2 by the line and the one before
  std::uint64_t maxLines = kMaxRecordLines;
  std::uint64_t maxBytes = kMaxRecordBytes;
};

FramingLimits recordFramingLimits(const FormatContext& context);

// Fields of one framed record of the kinds cri, applog, mysql-slow, http and qlik-script-trace. The
// result is also left in `record.parsed`. `firstHead`: an application-log head read already (see
// parseAppLogRecord).
bool parseMultilineRecord(const FormatContext& context, std::u16string_view text, ParsedRecord& record,
                          const LineHead* firstHead = nullptr);

// Cuts a run of lines into records under the context's framing and limits: a line that would carry a
// record past its line or byte limit starts a new one.
class RecordFramer {
 public:
  explicit RecordFramer(const FormatContext& context);

  struct Step {
    bool startsRecord = false;
    bool splitByLimit = false;  // it would have continued the record, but a limit ends the record before it
  };
  Step add(std::u16string_view line, std::uint64_t lineBytes);

  const FramingLimits& limits() const { return limits_; }

 private:
  const FormatContext& context_;
  FramingLimits limits_;
  std::u16string previous_;
  bool started_ = false;
  std::uint64_t lines_ = 0;
  std::uint64_t bytes_ = 0;
};

}  // namespace qv
