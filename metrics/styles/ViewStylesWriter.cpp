#include "metrics/styles/ViewStylesWriter.h"

#include <algorithm>

#include "metrics/styles/SeriesColors.h"

namespace qv {

void writeViewStyles(JsonWriter& writer, const SeriesStyles& styles,
                     const std::vector<MetricDefinition>& metrics) {
  if (styles.overlay) writer.boolMemberText(u"overlay", true);
  bool listOpen = false;
  for (const SeriesStyleEntry& entry : styles.entries()) {
    const bool viewed = std::any_of(metrics.begin(), metrics.end(), [&entry](const MetricDefinition& metric) {
      return metric.key == entry.key;
    });
    if (!viewed || entry.style.empty()) continue;
    if (!listOpen) {
      writer.key(u"styles");
      writer.text.push_back(u'[');
      writer.first = true;
      listOpen = true;
    }
    writer.comma();
    writer.text.push_back(u'{');
    writer.first = true;
    writer.member(u"metric", entry.key);
    if (entry.style.hasColor) writer.member(u"color", colorHexText(entry.style.color));
    writer.memberIfNotEmpty(u"alias", entry.style.alias);
    writer.text.push_back(u'}');
    writer.first = false;
  }
  if (listOpen) {
    writer.text.push_back(u']');
    writer.first = false;
  }
}

}  // namespace qv
