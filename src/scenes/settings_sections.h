#pragma once
// The settings panel's display and controls sections. Each builds its section under `parent`
// (stretched over it, laid out for the panel's 880×600 window below its tab row) with the
// component that runs it, and returns the section, named "DisplaySection" or "ControlsSection".
namespace sc {

class GameObject;

GameObject* BuildDisplaySection(GameObject* parent);
GameObject* BuildControlsSection(GameObject* parent);

}  // namespace sc
