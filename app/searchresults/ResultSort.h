#pragma once
// The order of the Search Results list when the user sorts it by a column: stable, with the result's
// place in the session as the tie-break, and the whole comparison reversed for descending order.

#include <functional>
#include <vector>

#include "app/searchresults/ResultRow.h"
#include "app/searchresults/ResultTexts.h"

namespace qv::app {

using ResultSourceOf = std::function<const ResultSource&(std::int32_t source)>;

// Line numbers must be looked up before sorting by Line.
void sortResultRows(std::vector<ResultRow>& rows, const ResultSourceOf& sourceOf, ResultColumn column,
                    bool ascending);

}  // namespace qv::app
