#pragma once
// The search family, registered once at start: the sub-window makers of the
// searches with a class of their own, the generic code search behind
// TDM::SimpleSearch, and the declarations of every other search window.
//
// A window opens a search with runSearch(class, parent, settings) (the code
// and id chosen, or nothing), or createSearch() when it reads more of the
// chosen row; lookup frames do this for their fields.
#include "data/U_DM.h"
#include "framework/search/Fr_Search.h"

namespace meridox::search {

void registerSearchWindows();

// TFrSimpleSearch: the rows of a table whose description contains the typed
// text, by description; the code of the chosen row.
TFrSearch* makeSimpleSearch(const TDM::SimpleSearchRequest& request, QWidget* parent);

} // namespace meridox::search
