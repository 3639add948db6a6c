#pragma once
// AnimatorController: the state machines an Animator runs, read from content/anim/<name>.json
// once and shared by every Animator that uses it.
//
//   {
//     "updateMode": "unscaledTime",            optional: "normal" (default), "unscaledTime" or
//                                              "animatePhysics" (moving colliders)
//     "parameters": {"animationSpeed": 1},     optional float parameters with their start values
//     "speedParameter": "animationSpeed",      optional: this parameter multiplies playback speed
//     "layers": [{                             each layer runs its own state machine
//       "name": "Pause", "default": "Hidden",
//       "states": {
//         "Hidden":  {"clip": {"tracks": [{"path": "PausePanel", "property": "active", "keys": [[0, false]]}]}},
//         "Opening": {"clip": {"length": 0.25, "tracks": [...], "events": [...]}}, ...
//       },
//       "transitions": [
//         {"from": "Hidden", "to": "Opening", "trigger": "openpause"},
//         {"from": "Opening", "to": "Open", "exitTime": true},    when the clip reaches its end
//         {"from": "any", "to": "Hidden", "trigger": "reset"}     from whatever state is current
//       ]
//     }]
//   }
//
// A clip: "length" (seconds; default its last key or event), "loop" (default false), "tracks"
// and "events". A track: "path" of an object below the animator's ("" is its own object, "A/B"
// a grandchild), "property", optional "ease" ("linear" default, "easeOut" cubic, "back" with an
// overshoot for pops) and "keys" as [time, value] pairs in time order. Properties and values:
//   active            true / false, stepped
//   anchoredPosition  [x, y] added to the RectTransform's rest position
//   localPosition     [x, y, z] added to the rest position
//   localEulerAngles  [x, y, z] degrees, turning from the rest rotation
//   localScale        [x, y, z] or one number, multiplying the rest scale
//   alpha             number: the object's CanvasGroup alpha, else its Graphic's colour alpha
//   color             [r, g, b, a] or "#RRGGBB(AA)": the object's Graphic colour
// Rest values are those the objects have when the Animator binds (its Awake), so one
// controller serves objects laid out anywhere.
// An event: {"time": 0.25, "target": "", "call": "PlaySFX", "arg": 2} calls the operation the
// target object's components registered under that name (AnimationEvents), arg defaulting to 0.
//
// Transitions are tried in file order, "any" ones first; a trigger stays set until a
// transition takes it. Every error names the file and the field.
#include "platform/resources/content_reader.h"

#include <glm/glm.hpp>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

enum class AnimatorUpdateMode { Normal, UnscaledTime, AnimatePhysics };
enum class AnimProperty { Active, AnchoredPosition, LocalPosition, LocalEulerAngles, LocalScale, Alpha, Color };
enum class Ease { Linear, EaseOut, Back };

// 0..1 in, eased 0..1 out (Back overshoots past 1 before settling).
float ApplyEase(Ease ease, float t);

struct AnimKey {
  float time = 0.f;
  glm::vec4 value{0.f};  // active: x != 0; numbers in x; vectors from x
};

struct AnimTrack {
  std::string path;
  AnimProperty property = AnimProperty::Active;
  Ease ease = Ease::Linear;
  std::vector<AnimKey> keys;
  std::string field;  // where it was read, for errors found when binding
  int index = 0;      // across the whole controller

  glm::vec4 Sample(float time) const;
};

struct AnimEvent {
  float time = 0.f;
  std::string target;
  std::string call;
  float arg = 0.f;
  std::string field;
  int index = 0;  // across the whole controller
};

struct AnimClip {
  float length = 0.f;
  bool loop = false;
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;  // in time order
};

struct AnimTransition {
  int from = -1;     // state index; -1: any state
  int to = 0;
  int trigger = -1;  // trigger index; -1: at the end of the clip
};

struct AnimState {
  std::string name;
  AnimClip clip;
};

struct AnimLayer {
  std::string name;
  int defaultState = 0;
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;
  int StateIndex(std::string_view name) const;  // -1 when absent
};

class AnimatorController {
 public:
  // content/anim/<name>.json, parsed on first use and kept by the current engine (each run
  // reads it anew; with no engine, for the caller alone); nullptr (error logged) when
  // the name is not a plain file name or the file is missing or malformed.
  static std::shared_ptr<const AnimatorController> Load(std::string_view name);
  // Throws ContentError naming `file` and the field.
  static std::shared_ptr<const AnimatorController> Parse(std::string_view text, std::string file);

  const std::string& file() const { return file_; }
  AnimatorUpdateMode updateMode() const { return updateMode_; }
  const std::vector<AnimLayer>& layers() const { return layers_; }
  int LayerIndex(std::string_view name) const;  // -1 when absent

  // Names of the triggers the transitions use, and of the float parameters.
  const std::vector<std::string>& triggers() const { return triggers_; }
  int TriggerIndex(std::string_view name) const;
  const std::vector<float>& floatDefaults() const { return floatDefaults_; }
  int FloatIndex(std::string_view name) const;
  int speedParameter() const { return speedParameter_; }  // -1: none
  int trackCount() const { return trackCount_; }
  int eventCount() const { return eventCount_; }

  // Logs "unknown trigger" (or parameter) once per name for this controller.
  void ReportUnknown(std::string_view kind, std::string_view name) const;

 private:
  void Read(const ContentReader& root);

  std::string file_;
  AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
  std::vector<AnimLayer> layers_;
  std::vector<std::string> triggers_;
  std::vector<std::string> floatNames_;
  std::vector<float> floatDefaults_;
  int speedParameter_ = -1;
  int trackCount_ = 0;
  int eventCount_ = 0;
  mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace sc
