// Opening web addresses for the studio layer: the platform's URL opener, and a toast with the
// address when the opener declines (a run that may not start a browser).
#pragma once

#include <string>

namespace promo {

/// Opens `url` with the URL opener of the current world. When the opener declines, the address
/// is shown in a toast; without an opener it is logged as an error.
void openUrl(const std::string& url);

}  // namespace promo
