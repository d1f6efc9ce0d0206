// The check of the studio server's base address, made once at start so that a mistyped setting
// or flag is reported plainly instead of as failed fetches.
#pragma once

#include <string>
#include <string_view>

namespace promo {

/// Empty when `address` can serve as the studio server's base address: an http or https URL
/// with a host (and an optional port), without a user name or password, a query or a fragment,
/// spaces or control characters. Otherwise a sentence saying what is wrong with it.
std::string studioAddressProblem(std::string_view address);

}  // namespace promo
