/*
 * Parses the settings JSON anew for one string, turning a ContentError into a log line and an
 * empty result.
 */
#include "state/addresses.h"

#include "platform/log/log.h"
#include "platform/resources/content_reader.h"
#include "platform/resources/resource_store.h"

namespace sc {

std::string AddressSetting(std::string_view key) {
  try {
    return ContentReader::ParseFile(ResourceStore::ContentDir() / "settings" / "addresses.json").String(key);
  } catch (const ContentError& e) {
    Log::Error("{}", e.what());
    return "";
  }
}

}  // namespace sc
