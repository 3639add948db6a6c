#pragma once
// The menu's store, settings, privacy and more-games panels. Each builds its panel hidden under
// `parent` (a full-screen canvas rect), named as the scripts expect, and returns the panel's
// root. The panel's component sits on an always-active holder above it, so it wakes with the
// scene and can be found while the panel is hidden.
#include "platform/core/object.h"

namespace sc {

GameObject* BuildStorePanel(GameObject* parent);      // "StorePanel"
GameObject* BuildSettingsPanel(GameObject* parent);   // "SettingsPanel"
GameObject* BuildPrivacyPanel(GameObject* parent);    // "PrivacyPanel"
GameObject* BuildMoreGamesPanel(GameObject* parent);  // "MoreGamesPanel"

}  // namespace sc
