/*
 * Assembles the Inspector model of a file tab: first the header, then the sections, each made by
 * its own function from the same document and context. The order of the push_back calls is the
 * order of the sections in the model. Two sections are optional and leave no gap when their
 * builder returns nothing.
 */
#include "documents/inspector/FileInspector.h"

#include "documents/inspector/FileInspectorSections.h"

namespace qv {

namespace {

// Present yields an empty text, which leaves the model without a warning.
std::u16string_view warningOf(InspectorFileState state) {
  switch (state) {
    case InspectorFileState::Missing:
      return u"File missing";
    case InspectorFileState::AccessLost:
      return u"Access lost";
    case InspectorFileState::Offline:
      return u"Offline";
    case InspectorFileState::Present:
      break;
  }
  return {};
}

void fillHeader(InspectorModel& model, std::uint32_t viewId, const InspectorDocument& document,
                const InspectorContext& context) {
  model.hasDocument = 1;
  model.viewId = viewId;
  model.findAvailable = true;
  model.alertAvailable = true;
  model.name = document.fileName;
  model.folder = document.folder;
  model.path = document.path;
  model.live = !document.paused;
  model.background = context.background;
  // The count is passed on only while paused and when it is known; otherwise `newWhilePaused`
  // keeps its default, so an unknown count is not turned into a number here.
  if (document.paused && document.newLinesSincePause) model.newWhilePaused = *document.newLinesSincePause;
  model.warning = warningOf(document.fileState);
}

}  // namespace

InspectorModel buildFileInspector(std::uint32_t viewId, const InspectorDocument& document,
                                  const InspectorContext& context) {
  InspectorModel model;
  fillHeader(model, viewId, document, context);
  model.sections.push_back(inspector::fileSection(document, context));
  model.sections.push_back(inspector::productSection(document, context));
  if (auto live = inspector::liveSection(document, context)) model.sections.push_back(std::move(*live));
  model.sections.push_back(inspector::timeRangeSection(document));
  model.sections.push_back(inspector::positionSection(document, context, viewId));
  // This builder also gets the model itself, so it runs with the header filled and the earlier
  // sections in place.
  model.sections.push_back(inspector::recordSection(document, context, viewId, model));
  model.sections.push_back(inspector::monitoringSection(document, context));
  model.sections.push_back(inspector::alertsSection(context));
  model.sections.push_back(inspector::rotationSection(document, context));
  if (auto series = inspector::datedSeriesSection(context)) model.sections.push_back(std::move(*series));
  model.sections.push_back(inspector::engineSection(document));
  return model;
}

}  // namespace qv
