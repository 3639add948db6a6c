#pragma once
// The web addresses the game links to, kept as settings in content/settings/addresses.json.
#include <string>
#include <string_view>

namespace sc {

// The address stored under `key` (e.g. "PrivacyPolicyAddress"), read from the file on each
// call; "" when the file or the field is missing or malformed, logged with the file and field.
std::string AddressSetting(std::string_view key);

}  // namespace sc
