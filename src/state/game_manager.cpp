#include "state/game_manager.h"

#include "platform/prefs/prefs.h"
#include "state/number_format.h"

namespace sc {

int GameManager::Cash() const { return PreferenceStore::GetInt("cash", 1000); }

void GameManager::Cash(int value) {
  PreferenceStore::SetInt("cash", value);
  // TODO(state): show FormatN0(value) on cashButtonText once the label widget exists.
}

bool GameManager::GameRated() const { return PreferenceStore::GetInt("RateUs", 0) == 1; }
void GameManager::GameRated(bool rated) { PreferenceStore::SetInt("RateUs", rated ? 1 : 0); }

}  // namespace sc
