#pragma once
// The metrics engine's side of a metrics tab's state: the source a Metrics View opens from its saved
// or carried state, that state read back from an open metrics document, and the reader the view
// state takes metric definitions with.

#include "core/base/Result.h"
#include "metrics/document/MetricsDocument.h"
#include "workspace/open/OpenOptions.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv {

// A metrics source with the state's title, metrics, interval, styles and the set it came from. A
// definition that does not read is invalid data ("metric source").
Result<SourceDescriptor> makeMetricSource(const MetricsViewState& state);
// The document's part of a Metrics View's state (name, metrics, interval, styles, origin); the view's
// own part is left as it is.
void describeMetricsDocument(const MetricsDocument& document, MetricsViewState& state);
// Installs the engine's metric definition reader for the view state, unless one is installed.
void installMetricsEngineReader();

}  // namespace qv
