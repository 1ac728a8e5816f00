#include "app/metricsets/NameDescriptionPrompt.h"

#include <QDialog>

#include "app/advancedsearch/CSavedSearchNameDlg.h"
#include "metrics/sets/MetricSet.h"

namespace qv::app {

std::optional<NameAndDescription> promptNameAndDescription(QWidget* owner, std::u16string_view title,
                                                           const NameAndDescription& initial) {
  // The saved search's note speaks of searches: a set's dialog shows only the rule's complaints there.
  CSavedSearchNameDlg dialog(owner, std::u16string(title), initial.name, initial.description,
                             checkMetricSetName, {});
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  SavedSearchName chosen = dialog.chosen();
  return NameAndDescription{std::move(chosen.name), std::move(chosen.description)};
}

}  // namespace qv::app
