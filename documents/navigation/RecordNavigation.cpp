#include "documents/navigation/RecordNavigation.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"

namespace qv {

namespace {

constexpr std::u16string_view kStepFailed = u"The record could not be read: ";
constexpr std::u16string_view kLastRecord = u"This is the last record so far.";
constexpr std::u16string_view kFirstRecord = u"This is the first record.";
constexpr std::u16string_view kLineNotAvailable =
    u"Line {} is not available yet (the line index is still being built, or the file is shorter).";

NavigationOutcome moveTo(std::uint64_t start, std::uint64_t end) {
  NavigationOutcome outcome;
  outcome.move = true;
  outcome.start = start;
  outcome.end = end;
  return outcome;
}

NavigationOutcome statusOnly(std::u16string text, bool warning) {
  NavigationOutcome outcome;
  outcome.status = std::move(text);
  outcome.warning = warning;
  return outcome;
}

}  // namespace

NavigationOutcome recordStepOutcome(const Result<RecordStep>& step, bool forward) {
  if (!step) return statusOnly(std::u16string(kStepFailed) + errorText(step.error()), true);
  if (!step->found) return statusOnly(std::u16string(forward ? kLastRecord : kFirstRecord), false);
  return moveTo(step->offset, step->offset);
}

PositionPlan planRequestPosition(const PositionRequest& request, std::uint64_t dataEnd,
                                 const LineOffsetLookup& offsetOfLine, const LinesCounted& linesCounted) {
  PositionPlan plan;
  if (request.offset) {
    const std::uint64_t start = std::min(*request.offset, dataEnd);
    const std::uint64_t length = request.length.value_or(0);
    plan.position = moveTo(start, std::min(dataEnd, start + std::min(length, dataEnd - start)));
  } else if (request.line) {
    // Asked before the lookup: the index worker goes on counting meanwhile, and a count that ends just
    // after a lookup missed the line says nothing about that line.
    const bool counted = !linesCounted || linesCounted();
    auto offset =
        offsetOfLine ? offsetOfLine(*request.line) : Result<std::optional<std::uint64_t>>(std::nullopt);
    // A read that must wait for its share comes back later, as a line the index has not reached yet.
    const bool readPending = !offset && offset.error().kind == ErrorKind::ShareBusy;
    if (offset && *offset) {
      plan.position = moveTo(**offset, **offset);
    } else if (linesCounted && (readPending || !counted)) {
      plan.waitForLine = true;
    } else {
      plan.position = statusOnly(format(kLineNotAvailable, formatThousands(*request.line)), true);
    }
  }
  if (!request.searchText.empty()) {
    plan.find = true;
    plan.scrollToStart = !request.offset && !request.line;
  }
  return plan;
}

}  // namespace qv
