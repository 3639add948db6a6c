#pragma once
// Animator: runs an AnimatorController on its object and the objects below it.
//
// Each frame, in Update (each fixed step in FixedUpdate for AnimatePhysics): every layer first takes the first transition whose trigger is set
// (one trigger can move several layers in the same frame; the triggers taken are then
// cleared), then its state's clip advances by the frame time × the speed parameter, firing
// the events it passes and following exit-time transitions (time left over carries into the
// next state; a state left that way first writes its end pose), and finally every layer's
// tracks write their values. A trigger no transition can take yet stays set until one can.
// A clip that has ended and does not loop holds its last values. Enabling the component
// starts every layer at its default state and writes its pose at once.
//
// It binds in Awake: every track and event path is looked up then, and one that names no
// object (or an object without what its property needs) is logged with the file and field
// and left out. Add it after the objects it animates exist, or inside a build.
#include "platform/anim/controller.h"
#include "platform/core/object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

namespace ui {
class RectTransform;
class CanvasGroup;
class Graphic;
}  // namespace ui

class Animator : public Component {
 public:
  explicit Animator(std::shared_ptr<const AnimatorController> controller);

  // Normal follows game time (frozen at time scale 0); UnscaledTime follows real time, for UI
  // that must move while the game is paused; AnimatePhysics advances in each fixed step
  // instead of each frame, so a moving body's every physics step sees its own share of the
  // motion. Starts as the controller's "updateMode".
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

  // Unknown names are logged once per controller and ignored.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  // Jumps the layer to the start of a state.
  void Play(std::string_view state, int layer = 0);

  const std::string& currentState(int layer = 0) const;
  float stateTime(int layer = 0) const;  // seconds into the current state's clip
  const AnimatorController& controller() const { return *controller_; }

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  struct Target {
    Ref<GameObject> object;
    Ref<ui::RectTransform> rect;
    Ref<ui::CanvasGroup> group;
    Ref<ui::Graphic> graphic;
    glm::vec3 restPosition{0.f};  // anchoredPosition in x, y for RectTransforms
    glm::quat restRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 restScale{1.f};
    bool bound = false;
  };
  struct LayerRun {
    int state = 0;
    float time = 0.f;
    bool ended = false;  // a clip that does not loop has reached its end; its events are spent
    bool fresh = true;   // just entered: events at time 0 are still to fire
  };

  void Step(float dt);
  void Bind();
  void Enter(LayerRun& run, int state);
  void Advance(int layer, float dt);
  void FireEvents(const AnimClip& clip, float from, float to, bool includeTo);
  void Write(const AnimClip& clip, float time);

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<LayerRun> layers_;
  std::vector<char> triggers_;
  std::vector<float> floats_;
  std::vector<Target> tracks_;            // by AnimTrack::index
  std::vector<Ref<GameObject>> events_;   // by AnimEvent::index
  std::vector<char> missingCallReported_;  // by AnimEvent::index
};

}  // namespace sc
