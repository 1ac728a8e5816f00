/*
 * Turns the status of a file tab into status fields, from the live state and caret position to the
 * progress of the line index. appendFileTabFields calls one builder per field and appends the
 * results in a fixed order; line endings and the time range are left out when there is nothing to
 * show. The builders only read the state they are given and hold nothing between calls. Besides
 * text and tooltip they set compact texts, width samples and hide ranks, which the strip uses when
 * it fits the fields into its width.
 */
#include "app/status/StatusComposition.h"
#include "app/views/state/RateText.h"
#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "documents/inspector/InspectorTexts.h"

namespace qv::app {

namespace {

// Begins with a line break because it is added to the end of a finished tooltip.
constexpr std::u16string_view kClickToPause = u"\nClick to pause (Shift+F5)";
// The two belong together: a cut name keeps 23 characters and gains an ellipsis, which makes 24
// again.
constexpr std::size_t kFormatNameKeep = 23;
constexpr std::size_t kFormatNameMax = 24;

std::u16string thousandsOr(const std::optional<std::uint64_t>& value, std::u16string_view unknown) {
  return value ? formatThousands(*value) : std::u16string(unknown);
}

// Begins with the plain live or paused text, then lets at most one special case replace it, in
// order of priority: not followed, share out of reach, no notifications, polling, automatic
// checks. The series suffix, the pause count and the colour come afterwards, so they apply to
// whichever case won, except for a file that is not followed, which returns early.
StatusField liveField(const StatusStripState& state, const StatusColours& colours) {
  const FileTabStatus& tab = state.file;
  const MonitorWatchState& monitor = tab.monitor;
  StatusField field;
  field.id = kFieldLive;
  field.text = tab.paused ? u"‖ PAUSED" : u"● LIVE";
  field.tooltip = tab.paused ? u"Paused - click to go live (F5)"
                             : u"Following the end of the file - click to pause (Shift+F5)";
  // The sample is measured but not drawn. Using the paused text in both states gives the field the
  // same minimum width when the user toggles between them.
  field.minWidthSample = u"‖ PAUSED";
  bool noEvents = false;
  // Returns before the series and pause parts, so no count of new lines is added. The colour is
  // set only when paused; otherwise the field keeps its default.
  if (!tab.followed) {
    // What the decoder reads after a pause is the same file, not lines that arrived.
    if (!tab.paused) field.text = u"READ-ONLY";
    field.tooltip = u"Decompressed from the archive when opened - read-only, not followed";
    field.minWidthSample = u"READ-ONLY";
    if (tab.paused) field.colour = colours.warning;
    field.clickable = true;
    return field;
  }
  // Tested without regard to the pause, so an unreachable share replaces the paused text too.
  // monitor.valid is required because the texts below are built from the monitor's data.
  if (tab.shareUnreachable && monitor.valid) {
    field.text = monitor.shareState == ShareState::Reconnecting ? u"◌ RECONNECTING" : u"○ OFFLINE";
    field.tooltip = format(
        u"The network share cannot be reached ({} check{} failed) - Varnek checks again, less often the "
        u"longer it "
        u"is away; the data shown stays and new data is read when the share is back",
        monitor.failedChecks, pluralSuffix(monitor.failedChecks));
    field.minWidthSample = u"◌ RECONNECTING";
  } else if (!tab.paused && monitor.valid && monitor.mode == MonitorRefresh::Event &&
             monitor.notificationsFailing) {
    // Remembered because the colour is chosen at the end, where this case must give warning and
    // not success.
    noEvents = true;
    field.text = u"○ NO EVENTS";
    field.tooltip =
        u"Event mode, but this location does not deliver change notifications now: new lines do not appear "
        u"on "
        u"their own. Varnek tries to restore them";
    // The tooltip is one sentence built in pieces: the time of the next try is put in the middle
    // when known, and the text added next completes the sentence either way.
    if (monitor.nextRetryMs)
      field.tooltip += u" (next try in " + formatDurationMs(*monitor.nextRetryMs) + u")";
    field.tooltip +=
        u" and catches up when they work again.\nTo have the file itself checked choose Auto or Poll "
        u"(Inspector > "
        u"Monitoring > Refresh)";
    field.tooltip += kClickToPause;
    field.minWidthSample = u"○ NO EVENTS";
  } else if (!tab.paused && monitor.valid && monitor.checkIntervalMs &&
             monitor.mode == MonitorRefresh::Poll) {
    // Polling and automatic checks share one width sample, so switching between the two modes
    // leaves the minimum width alone.
    const std::u16string interval = formatDurationMs(*monitor.checkIntervalMs);
    field.text = u"● POLL " + interval;
    field.tooltip = u"Following the end of the file, checked every " + interval +
                    u" - new data appears within about that time (Inspector > Monitoring > Refresh)";
    field.tooltip += kClickToPause;
    field.minWidthSample = u"● AUTO 30 min";
  } else if (!tab.paused && monitor.valid && monitor.checkIntervalMs &&
             monitor.mode == MonitorRefresh::Auto &&
             (monitor.networkLocation || !monitor.usesNotifications)) {
    // Reached in Auto mode only for a network location or when notifications are not used. A local
    // file with notifications keeps the plain live text, without an interval.
    const std::u16string interval = formatDurationMs(*monitor.checkIntervalMs);
    field.text = u"● AUTO " + interval;
    field.tooltip = u"A network file: notifications where the share sends them, and checks every " +
                    interval +
                    u" - faster after a change, slower while it is idle (Inspector > Monitoring > Refresh)";
    field.tooltip += kClickToPause;
    field.minWidthSample = u"● AUTO 30 min";
  }
  // The suffix goes into the sample as well as the text, so the minimum width grows along with it.
  if (tab.datedSeriesPattern) {
    field.text += u" · SERIES";
    field.minWidthSample += u" · SERIES";
    field.tooltip += u"\nA dated series (" + *tab.datedSeriesPattern +
                     u"): when the next file appears, Varnek follows it (Inspector > Dated Series)";
  }
  if (tab.paused) {
    // Neither an unknown count nor a count of 0 adds anything, so "+0" does not appear.
    if (tab.linesSincePause && *tab.linesSincePause != 0)
      field.text += u"  +" + formatThousands(*tab.linesSincePause);
    field.colour = colours.warning;
  } else {
    field.colour = noEvents || tab.shareUnreachable ? colours.warning : colours.success;
  }
  field.clickable = true;
  return field;
}

StatusField positionField(const FileTabStatus& tab) {
  StatusField field;
  field.id = kFieldPosition;
  // Line and column are optional and become "?" separately, so a known line can stand beside an
  // unknown column.
  field.text = format(u"Ln {}, Col {}", thousandsOr(tab.line, u"?"), thousandsOr(tab.column, u"?"));
  const bool selection = tab.caret != tab.anchor;
  // The caret may lie on either side of the anchor. The values are unsigned, so the smaller is
  // taken from the larger: anchor 500 and caret 200 give 300 instead of wrapping round.
  const std::uint64_t selected =
      selection ? (tab.caret > tab.anchor ? tab.caret - tab.anchor : tab.anchor - tab.caret) : 0;
  if (selection) field.text += u"  ·  Sel " + formatByteSize(selected);
  field.tooltip = tab.line ? u"Line: " + formatThousands(*tab.line)
                           : u"Line: not known yet (the line index has not reached this part of the file)";
  field.tooltip += tab.column ? format(u"\nColumn: {} (characters from the start of the line)",
                                       formatThousands(*tab.column))
                              : u"\nColumn: not counted (more than 4 MB of this line lie before the caret)";
  // The share is counted from dataStart, not from byte 0: with a size of 1003, a start of 3 and
  // the caret at 503 it is 50%. A caret before the start counts as 0%. A file without data keeps
  // the initial 100, which avoids dividing by zero.
  double percent = 100;
  if (tab.fileSize > tab.dataStart) {
    const std::uint64_t into = tab.caret > tab.dataStart ? tab.caret - tab.dataStart : 0;
    percent = 100.0 * double(into) / double(tab.fileSize - tab.dataStart);
  }
  field.tooltip += format(u"\nByte offset: {} ({:.0f}% of the file)", formatThousands(tab.caret), percent);
  if (selection) field.tooltip += format(u"\nSelection: {} bytes", formatThousands(selected));
  field.tooltip += u"\n\nClick: go to a line or offset (Ctrl+G)";
  field.clickable = true;
  field.rightAligned = true;
  field.minWidthSample = u"Ln 88,888,888, Col 8,888";
  return field;
}

StatusField sizeField(const StatusStripState& state) {
  const FileTabStatus& tab = state.file;
  StatusField field;
  field.id = kFieldSize;
  const std::u16string size = formatByteSize(tab.fileSize);
  field.text = size;
  field.compactText = size;
  // A rate below 1 byte per second counts as not growing, since the cast to whole bytes on the
  // next line would turn 0.7 into 0.
  const bool growing = !state.monitoringPaused && tab.growthMeasured && tab.bytesPerSecond >= 1;
  const std::u16string dataRate = growing ? formatByteSize(std::uint64_t(tab.bytesPerSecond)) : u"";
  if (growing) {
    field.text += u"  +" + dataRate + u"/s · +" + rateText(tab.linesPerSecond, false);
    // The compact text keeps both rates but asks rateText for its other form; without growth it
    // equals the full text.
    field.compactText += u" +" + dataRate + u"/s · " + rateText(tab.linesPerSecond, true);
  }
  field.tooltip =
      u"File growth\n\nCurrent size: " + size + format(u" ({} bytes)", formatThousands(tab.fileSize));
  // This is the pause of monitoring as a whole, not tab.paused: a paused tab goes on showing its
  // growth.
  if (state.monitoringPaused) {
    field.tooltip += u"\nMonitoring is paused: no growth is measured";
  } else if (growing) {
    field.tooltip +=
        u"\nData rate: " + dataRate + u"/s" + format(u"\nLine rate: {:.1f} lines/s", tab.linesPerSecond);
  } else {
    field.tooltip += u"\nData rate: 0 B/s (not growing)\nLine rate: 0 lines/s";
  }
  field.tooltip +=
      u"\n\nLines/s: newly completed source lines (not wrapped rows); measured while PAUSED too.\nDetails in "
      u"the "
      u"Inspector";
  field.clickable = true;
  field.rightAligned = true;
  field.minWidthSample = u"888.8 MB";
  // The builders here give distinct ranks, from 1 for the size to 6 for the time range; the live
  // and position fields set none.
  field.hideRank = 1;
  return field;
}

StatusField encodingField(const FileTabStatus& tab) {
  StatusField field;
  field.id = kFieldEncoding;
  // The asterisk marks an encoding the user chose, as opposed to a detected one; formatField marks
  // its name the same way.
  field.text = tab.encodingName + (tab.encodingChosen ? u" *" : u"");
  field.tooltip =
      tab.encodingChosen ? u"Encoding (chosen) - click to change" : u"Encoding (detected) - click to choose";
  field.clickable = true;
  field.chevron = true;
  field.minWidthSample = u"UTF-16 LE *";
  field.hideRank = 3;
  return field;
}

StatusField formatField(const FileTabStatus& tab) {
  std::u16string name = tab.formatShortName;
  if (tab.customFormat) {
    // Only a custom format shows its display name here, cut if needed: 30 characters become the
    // first 23 plus "…", while a name of exactly 24 stays whole. The tooltip has the full name in
    // either case.
    name = tab.formatDisplayName.size() > kFormatNameMax
               ? tab.formatDisplayName.substr(0, kFormatNameKeep) + u"…"
               : tab.formatDisplayName;
  }
  StatusField field;
  field.id = kFieldFormat;
  field.text = name + (tab.formatChosen ? u" *" : u"");
  field.tooltip = tab.formatDisplayName + (tab.customFormat ? u" - custom format" : u"") +
                  (tab.formatChosen ? u" (chosen)" : u" (detected)") + u" - click to view as another format";
  field.clickable = true;
  field.chevron = true;
  field.minWidthSample = u"JSON Lines *";
  // Custom names vary in length, so this field also gives a sample for its maximum width, the only
  // one here to do so.
  field.maxWidthSample = u"Example Application Log *";
  field.hideRank = 2;
  return field;
}

StatusField lineEndingsField(const FileTabStatus& tab) {
  StatusField field;
  field.id = kFieldLineEndings;
  field.text = tab.lineEndings;
  field.tooltip = u"Line endings";
  field.minWidthSample = u"CRLF";
  field.hideRank = 5;
  return field;
}

// Gives no field for a state outside 1 to 4, or for a finished reading that found no range; the
// caller then leaves it out.
std::optional<StatusField> timeRangeField(const FileTabStatus& tab) {
  StatusField field;
  field.id = kFieldTimeRange;
  const std::optional<TimeRangeText>& range = tab.timeRange;
  switch (tab.timeIndexState) {
    case 1:
      field.text = u"TS not read";
      field.tooltip = u"The record times of this large file are read when asked";
      break;
    case 2:
      field.text = format(u"TS reading {:.0f} %", tab.timeProgressPercent);
      // The narrow form drops the percentage, which remains only in the full text.
      field.compactText = u"TS …";
      field.tooltip = u"Reading the record times of this file (background, low priority)";
      if (range) field.tooltip += u"\nSo far: " + range->startText + u" → " + range->endText;
      break;
    case 3:
      if (range) {
        field.text = u"TS partial " + range->rangeText;
        field.compactText = u"TS partial";
        field.tooltip = u"File time range of the part read so far (" + formatByteSize(tab.timeBytesRead) +
                        u" of " + formatByteSize(tab.fileSize) + u")\nFrom " + range->startText + u"\nTo " +
                        range->endText;
      } else {
        // No compact text is set here, so the strip's displayText falls back to this one when the
        // field is made compact.
        field.text = u"TS partial";
        field.tooltip = u"A part of the file's record times was read";
      }
      break;
    case 4:
      if (!range) return std::nullopt;
      field.text = u"TS " + range->rangeText;
      field.compactText = u"TS " + range->compactRangeText;
      field.tooltip = u"File time range - every record\nFrom " + range->startText + u"\nTo " +
                      range->endText + u"\nSpan " + range->durationText;
      break;
    default:
      return std::nullopt;
  }
  // A file not read yet, or read in part, offers the reading; while reading and once finished, the
  // click is described as going to a time.
  field.tooltip += tab.timeIndexState == 1 || tab.timeIndexState == 3
                       ? u"\n\nClick: read the file's times (background)"
                       : u"\n\nClick: Go To Time (Ctrl+Shift+G)";
  field.clickable = true;
  field.minWidthSample = u"TS 88:88:88.888 → 88:88:88.8888";
  field.hideRank = 6;
  return field;
}

StatusField lineIndexField(const FileTabStatus& tab) {
  StatusField field;
  field.id = kFieldLineIndex;
  if (tab.fullIndexEnabled && tab.indexComplete) {
    field.text = u"Indexed";
    field.tooltip = u"Line numbers are exact for the whole file";
  } else if (tab.fullIndexEnabled) {
    // With nothing to index the progress is 100% and no division by zero takes place; 250 of 1000
    // bytes give 25%.
    const double percent =
        tab.bytesToIndex == 0 ? 100.0 : 100.0 * double(tab.indexedBytes) / double(tab.bytesToIndex);
    field.text = format(u"Indexing {:.0f}%", percent);
    field.tooltip = u"The line index is being built in the background";
  } else {
    field.text = u"Index: tail";
    field.tooltip = u"The file is above the automatic index limit; click to build the full line index";
    // Only this state can be clicked, as it is the one where the user can still ask for the full
    // index.
    field.clickable = true;
  }
  field.minWidthSample = u"Indexing 88%";
  field.hideRank = 4;
  return field;
}

}  // namespace

void appendFileTabFields(std::vector<StatusField>& fields, const StatusStripState& state,
                         const StatusColours& colours) {
  const FileTabStatus& tab = state.file;
  fields.push_back(liveField(state, colours));
  fields.push_back(positionField(tab));
  fields.push_back(sizeField(state));
  fields.push_back(encodingField(tab));
  fields.push_back(formatField(tab));
  if (!tab.lineEndings.empty()) fields.push_back(lineEndingsField(tab));
  // The builder's empty result skips the field; otherwise it is moved into the list, as the local
  // copy is not needed again.
  if (auto range = timeRangeField(tab)) fields.push_back(std::move(*range));
  fields.push_back(lineIndexField(tab));
}

}  // namespace qv::app
