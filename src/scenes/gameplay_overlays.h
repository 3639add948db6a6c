#pragma once
// The menu panels a mission has too, as plain overlays (no back stack in a mission): the store
// and settings open from the pause panel and close with it; the more-games panel opens from the
// corner's more-games button over the pause, complete and fail panels.
#include "platform/core/object.h"

namespace sc {

// Each returns its panel.
GameObject* BuildMissionStorePanel(GameObject* pausePanel);
GameObject* BuildMissionSettingsPanel(GameObject* pausePanel);
GameObject* BuildMissionMoreGamesPanel();

}  // namespace sc
