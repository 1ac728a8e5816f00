#include "app/views/inspector/InspectorMenuTexts.h"

#include <array>

namespace qv::app {

namespace {

constexpr std::array<std::u16string_view, 20> kInspectorActionTexts = {
    u"",
    u"Change &Encoding...",
    u"Change &Format (View As)...",
    u"E&xplain Format Resolution...",
    u"&Edit Local Configuration...",
    u"&Go Live / Pause",
    u"&Build Full Line Index",
    u"Change &Rotation Policy...",
    u"Change Re&fresh Mode...",
    u"&Monitor in Background On/Off",
    u"&Add Alert...",
    u"&Go to Line or Offset...",
    u"&Reveal in Explorer",
    u"Open Containing &Folder",
    u"Copy &Path",
    u"P&roperties",
    u"&Inspect Record (RECORD)",
    u"Go To &Time...",
    u"&Read the File's Times",
    u"Change &Dated Rotation...",
};

}  // namespace

std::u16string_view inspectorActionText(InspectorAction action) {
  const auto index = static_cast<std::size_t>(action);
  return index < kInspectorActionTexts.size() ? kInspectorActionTexts[index] : std::u16string_view();
}

bool inspectorActionOpensMenu(InspectorAction action) {
  switch (action) {
    case InspectorAction::ChooseEncoding:
    case InspectorAction::ChooseFormat:
    case InspectorAction::RotationPolicy:
    case InspectorAction::RefreshMode:
    case InspectorAction::DatedRotationSettings:
      return true;
    default:
      return false;
  }
}

}  // namespace qv::app
