#pragma once
// The settings panel's sections. Each builds its section under `parent` (stretched over it, laid
// out for the panel's 880×600 window below its tab row) with the component that runs it, and
// returns the section, named "DisplaySection" or "ControlsSection"; the sound section's rows are
// made on SettingsRows.
#include "platform/ui/layout.h"

#include <string>

namespace sc {

class GameObject;

GameObject* BuildDisplaySection(GameObject* parent);
GameObject* BuildControlsSection(GameObject* parent);

// A section's column of rows, from below the tab row down, each as wide as the window allows.
ui::LayoutGroup* SettingsRows(GameObject* section);
// A row of the column, 64 high: its children from the left, `spacing` apart; with `spread`, the
// first at the left and the last at the right.
ui::LayoutGroup* SettingsRow(ui::LayoutGroup* rows, std::string name, float spacing = 24.f, bool spread = false);

}  // namespace sc
