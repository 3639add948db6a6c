/*
 * Applies the stored keys in Awake and the display settings in Start, then has fullscreen
 * remembered on every update.
 */
#include "menus/stored_settings.h"

#include "menus/controls_settings.h"
#include "menus/display_settings.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace sc {

StoredSettings::Run& StoredSettings::run() { return Engine::Current().Service<Run>(); }

void StoredSettings::Awake() { Input::SetBindings(ControlsSettings::Load()); }

// A window size given by main passes false here, holding back the stored one.
void StoredSettings::Start() { DisplaySettings::ApplyStored(!run().windowSizeGiven, !run().renderScaleGiven); }
void StoredSettings::Update() { DisplaySettings::RememberFullscreen(); }

}  // namespace sc
