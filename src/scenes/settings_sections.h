#pragma once
// The display and controls sections of the settings, and the screenshot key with its note:
// long-lived, in the persistent scene.
namespace sc {

class GameObject;

void BuildDesktopSettings(GameObject* root);

}  // namespace sc
