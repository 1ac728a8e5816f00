#pragma once
// The section builders of buildFileInspector, one per section, shared by its source files.

#include "documents/inspector/InspectorContext.h"
#include "documents/inspector/InspectorModel.h"

namespace qv::inspector {

InspectorSection fileSection(const InspectorDocument& document, const InspectorContext& context);
InspectorSection productSection(const InspectorDocument& document, const InspectorContext& context);
// Nothing when the file neither grows nor gained lines while paused.
std::optional<InspectorSection> liveSection(const InspectorDocument& document,
                                            const InspectorContext& context);
InspectorSection timeRangeSection(const InspectorDocument& document);
InspectorSection positionSection(const InspectorDocument& document, const InspectorContext& context,
                                 std::uint32_t viewId);
// Also sets the model's record start and selected row.
InspectorSection recordSection(const InspectorDocument& document, const InspectorContext& context,
                               std::uint32_t viewId, InspectorModel& model);
InspectorSection monitoringSection(const InspectorDocument& document, const InspectorContext& context);
InspectorSection alertsSection(const InspectorContext& context);
InspectorSection rotationSection(const InspectorDocument& document, const InspectorContext& context);
std::optional<InspectorSection> datedSeriesSection(const InspectorContext& context);
InspectorSection engineSection(const InspectorDocument& document);

// The context's current record when it is the record at the view's caret, else null.
const InspectorRecord* recordAtPosition(const InspectorContext& context, std::uint32_t viewId);
// The row of one record field: its value cut to 400 characters, its gloss and length as detail, nesting
// and error marks; no range.
InspectorRow recordFieldRow(const RecordField& field, std::uint32_t index);
// The state text of a dated series ("Following", "Off (Settings)" ...).
std::u16string seriesStateText(const InspectorSeries& series, bool followDatedNames);

}  // namespace qv::inspector
