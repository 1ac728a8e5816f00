/*
 * Builds one status sentence from a merge report, clause by clause: what was added, what the view
 * had already, and what was over the limit.
 */
#include "app/metrics/MetricsAddedText.h"

#include "core/base/Format.h"
#include "metrics/definition/MetricDefinitionJson.h"

namespace qv::app {

std::u16string metricsAddedText(const MergedMetrics& report, std::u16string_view viewName) {
  std::u16string text = report.added.empty()
                            ? format(u"Nothing added to {}", viewName)
                            : format(u"Added {} {} to {}", report.added.size(),
                                     report.added.size() == 1 ? u"metric" : u"metrics", viewName);
  // One metric already there and none added reads "Nothing added to X - it is there already.";
  // with two added it becomes "- 1 was there already".
  if (report.already.size() == 1 && report.added.empty())
    text += u" - it is there already";
  else if (!report.already.empty())
    text += format(u" - {} {} there already", report.already.size(),
                   report.already.size() == 1 ? u"was" : u"were");
  if (report.leftOut > 0)
    text += format(u" - {} not added (at most {} metrics in a view)", report.leftOut, kMaxMetricsPerList);
  return text + u".";
}

}  // namespace qv::app
