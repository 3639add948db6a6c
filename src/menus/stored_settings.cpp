/*
 * Forwards each lifecycle callback to the settings classes, negating the command-line flags so
 * that a given value switches the stored one off.
 */
#include "menus/stored_settings.h"

#include "menus/controls_settings.h"
#include "menus/display_settings.h"
#include "platform/input/input.h"

namespace sc {

void StoredSettings::Awake() { Input::SetBindings(ControlsSettings::Load()); }
void StoredSettings::Start() { DisplaySettings::ApplyStored(!windowSizeGiven, !renderScaleGiven); }
void StoredSettings::Update() { DisplaySettings::RememberFullscreen(); }

}  // namespace sc
