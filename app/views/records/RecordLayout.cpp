/*
 * Maps a log format to the layout of one of its records: views on offer, opening view, caption and
 * field columns. recordLayoutOf() looks the kind up in the catalogue, starts from the RecordLayout
 * defaults, gives structured families a common base, then lets one helper per family refine it.
 * The helpers overwrite what was set before them, so the base has to come first. No state outlives
 * a call.
 */
#include "app/views/records/RecordLayout.h"

#include <initializer_list>

namespace qv {

namespace {

constexpr std::uint32_t kStructuredViews = 29;  // auto, source, text, fields
constexpr std::uint32_t kMultiLineViews = 15;   // auto, line, source, text
constexpr std::uint32_t kJsonViews = 125;       // auto, source, text, fields, tree, pretty
// kStructuredViews plus bit 1, the Line view: 29 + 2 = 31.
constexpr std::uint32_t kStructuredMultiLineViews = 31;
// These repeat RecordViewKind's numbers and must change with it; a default view's bit must also be
// set in the mask it is paired with.
constexpr std::uint8_t kFieldsView = 4;
constexpr std::uint8_t kTreeView = 5;

constexpr RecordColumn name(std::u16string_view title, std::int32_t width) {
  return {RecordColumnRole::Name, title, width};
}
constexpr RecordColumn kValueRest{RecordColumnRole::Value, u"Value", 0};

void setColumns(RecordLayout& layout, std::initializer_list<RecordColumn> columns) {
  layout.columnCount = 0;
  for (const RecordColumn& column : columns) {
    // Columns past the fourth are dropped, as the array has no room for them.
    if (layout.columnCount == RecordLayout::kMaxColumns) break;
    layout.columns[layout.columnCount++] = column;
  }
}

void layOutJson(RecordLayout& layout) {
  layout.caption = u"JSON record";
  layout.views = kJsonViews;
  layout.defaultView = kTreeView;
  setColumns(layout, {name(u"Path", 220), {RecordColumnRole::Type, u"Type", 70}, kValueRest});
}

void layOutDelimited(RecordLayout& layout, FormatKind kind) {
  layout.caption = kind == kFormatIis ? u"Request" : u"Row";
  setColumns(layout, {name(u"Column", 200), kValueRest});
}

void layOutKeyValue(RecordLayout& layout, FormatKind kind) {
  const bool event = kind == kFormatCef || kind == kFormatLeef;
  layout.caption = event ? u"Event" : u"Record";
  setColumns(layout, {name(event ? u"Field" : u"Key", 200), kValueRest});
}

void layOutPattern(RecordLayout& layout, FormatKind kind) {
  if (kind == kFormatSyslog3164 || kind == kFormatSyslog5424) {
    layout.caption = u"Syslog message";
  } else if (kind == kFormatPattern || kind == kFormatCustom) {
    layout.caption = u"Record";
  } else {
    layout.caption = u"Request";
  }
  setColumns(layout, {name(u"Field", 200), kValueRest});
}

void layOutSegment(RecordLayout& layout, FormatKind kind) {
  // Returns early with the single-line base from recordLayoutOf(): views 29, opening on Fields.
  if (kind == kFormatFix) {
    layout.caption = u"FIX message";
    setColumns(layout, {{RecordColumnRole::Tag, u"Tag", 60},
                        name(u"Field", 150),
                        {RecordColumnRole::Value, u"Value", 220},
                        {RecordColumnRole::Meaning, u"Meaning", 0}});
    return;
  }
  layout.caption = u"Message";
  if (kind == kFormatHl7) {
    // Widens 29 to 31, so the Line view joins; the default, Fields, stays valid as bit 4 is in
    // both.
    layout.views = kStructuredMultiLineViews;
    layout.multiLine = true;
  }
  setColumns(layout, {name(u"Field", 160), kValueRest});
}

void layOutMultiLine(RecordLayout& layout, FormatKind kind) {
  if (kind == kFormatMySqlSlow) {
    layout.caption = u"Slow query";
  } else if (kind == kFormatHttp) {
    layout.caption = u"HTTP message";
  } else {
    layout.caption = u"Record";
  }
  layout.views = kStructuredMultiLineViews;
  layout.multiLine = true;
  setColumns(layout, {name(u"Field", 160), kValueRest});
}

}  // namespace

RecordLayout recordLayoutOf(FormatKind kind) {
  const BuiltinFormat& entry = builtinFormatInfo(kind);
  kind = entry.kind;  // a kind outside the catalogue became plain text
  RecordLayout layout;
  // Without the inspector there are no columns (columnCount stays 0), and the record opens on view
  // 3, Text, which both 13 and 15 contain.
  if (!entry.has(FormatCapability::Inspector)) {
    if (entry.family == FormatFamily::Multiline) {
      layout.multiLine = true;
      layout.views = kMultiLineViews;
    }
    return layout;
  }
  // JSON is left out because layOutJson() sets its own mask and default; text and markup keep the
  // struct's 13 and 3.
  if (entry.family != FormatFamily::Json && entry.family != FormatFamily::Text &&
      entry.family != FormatFamily::Markup) {
    layout.views = kStructuredViews;
    layout.defaultView = kFieldsView;
  }
  // There is no default case: a family added without one here would open on Fields with no
  // columns.
  switch (entry.family) {
    case FormatFamily::Text:
    case FormatFamily::Markup:
      break;
    case FormatFamily::Json:
      layOutJson(layout);
      break;
    case FormatFamily::Delimited:
      layOutDelimited(layout, kind);
      break;
    case FormatFamily::KeyValue:
      layOutKeyValue(layout, kind);
      break;
    case FormatFamily::Pattern:
      layOutPattern(layout, kind);
      break;
    case FormatFamily::Segment:
      layOutSegment(layout, kind);
      break;
    case FormatFamily::Multiline:
      layOutMultiLine(layout, kind);
      break;
  }
  return layout;
}

}  // namespace qv
