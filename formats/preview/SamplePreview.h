#pragma once
// Test All's previewer: each sample goes through the format preview, the viewer's own engine, and the
// sample test reads its verdict from what the preview found.

#include "formats/preview/FormatPreview.h"
#include "formats/samples/SampleTests.h"

namespace qv {

// What a sample test needs of one preview.
SamplePreviewFacts samplePreviewFacts(const FormatPreview& preview);

// A SamplePreviewer: the preview of `sample` under `draft`, reduced to its facts.
SamplePreviewFacts previewSample(const FormatDefinition& draft, const FormatSample& sample);

}  // namespace qv
