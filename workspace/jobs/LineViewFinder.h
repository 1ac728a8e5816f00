#pragma once
// The finder of the views' find and count jobs: each scan is a line finder over a duplicate of the
// document's source, with the document's encoding, line limit and format.

#include "workspace/jobs/ViewFinder.h"

namespace qv {

class LineViewFinder final : public IViewFinder {
 public:
  FindStart startFind(DocumentSession& document, const FindSettings& query, SearchDirection direction,
                      std::uint64_t start) override;
  FindStart startCount(DocumentSession& document, const FindSettings& query) override;
};

}  // namespace qv
