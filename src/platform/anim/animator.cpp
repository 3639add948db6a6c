/*
 * Plays a shared controller's clips on an object tree, with one current state per layer. Awake
 * resolves tracks and events to objects and records their rest poses; OnEnable then puts the
 * layers at their default states. Update or FixedUpdate, whichever updateMode selects, calls Step,
 * which takes triggers, advances the layers and writes the poses, in that order. State changes go
 * through Enter, whether they come from a trigger, an exit-time transition, Play or OnEnable.
 */
#include "platform/anim/animator.h"

#include "platform/anim/animation_events.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

#include <algorithm>

namespace sc {

namespace {

// Exit-time transitions followed in one frame at most; a ring of empty states stops here.
constexpr int kMaxHops = 16;

// A negative trigger marks an exit-time transition. Only the first one leaving a state counts.
const AnimTransition* ExitTransition(const AnimLayer& layer, int state) {
  for (const AnimTransition& t : layer.transitions)
    if (t.from == state && t.trigger < 0) return &t;
  return nullptr;
}

}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) : controller_(std::move(controller)) {
  if (!controller_) return;
  updateMode = controller_->updateMode();
  triggers_.assign(controller_->triggers().size(), 0);
  floats_ = controller_->floatDefaults();
  layers_.resize(controller_->layers().size());
}

void Animator::Awake() {
  if (!controller_) {
    Log::Error("Animator on {}: no controller; it does nothing", gameObject()->Path());
    return;
  }
  Bind();
}

// Rest poses are all read here, before this Animator's clips write anything, because Write adds to
// them or multiplies them; read later, they would already contain an animated offset. A track that
// fails to resolve keeps bound false and Write skips it.
void Animator::Bind() {
  const AnimatorController& c = *controller_;
  tracks_.assign(c.trackCount(), {});
  events_.assign(c.eventCount(), {});
  missingCallReported_.assign(c.eventCount(), 0);
  auto find = [&](const std::string& path, const std::string& field, const char* key) -> GameObject* {
    GameObject* g = path.empty() ? gameObject() : gameObject()->Find(path);
    if (!g) Log::Error("{}: field '{}.{}': no object '{}' below {}", c.file(), field, key, path, gameObject()->Path());
    return g;
  };
  for (const AnimLayer& layer : c.layers())
    for (const AnimState& state : layer.states) {
      for (const AnimTrack& track : state.clip.tracks) {
        GameObject* g = find(track.path, track.field, "path");
        if (!g) continue;
        Target& t = tracks_[track.index];
        t.object = g;
        t.restPosition = g->localPosition;
        t.restRotation = g->localRotation;
        t.restScale = g->localScale;
        const char* missing = nullptr;
        switch (track.property) {
          case AnimProperty::AnchoredPosition:
            t.rect = g->GetComponent<ui::RectTransform>();
            if (t.rect) t.restPosition = glm::vec3(t.rect->anchoredPosition, 0.f);
            else missing = "a RectTransform";
            break;
          case AnimProperty::Alpha:
            t.group = g->GetComponent<ui::CanvasGroup>();
            if (!t.group) t.graphic = g->GetComponent<ui::Graphic>();
            if (!t.group && !t.graphic) missing = "a CanvasGroup or a Graphic";
            break;
          case AnimProperty::Color:
            t.graphic = g->GetComponent<ui::Graphic>();
            if (!t.graphic) missing = "a Graphic";
            break;
          default:
            break;
        }
        if (missing) {
          Log::Error("{}: field '{}.property': {} needs {}", c.file(), track.field, g->Path(), missing);
          continue;
        }
        t.bound = true;
      }
      for (const AnimEvent& e : state.clip.events) events_[e.index] = find(e.target, e.field, "target");
    }
}

// Restarts every layer but leaves triggers and floats as they were. No events fire here: the
// layers are marked fresh, so events at time 0 wait for the first Step.
void Animator::OnEnable() {
  if (!controller_) return;
  for (size_t i = 0; i < layers_.size(); ++i) Enter(layers_[i], controller_->layers()[i].defaultState);
  for (size_t i = 0; i < layers_.size(); ++i) Write(controller_->layers()[i].states[layers_[i].state].clip, 0.f);
}

// Clearing ended lets Advance run again after a finished clip. Entering the state a layer is
// already in restarts it.
void Animator::Enter(LayerRun& run, int state) {
  run.state = state;
  run.time = 0.f;
  run.ended = false;
  run.fresh = true;
}

void Animator::Update() {
  if (updateMode != AnimatorUpdateMode::AnimatePhysics)
    Step(updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void Animator::FixedUpdate() {
  if (updateMode == AnimatorUpdateMode::AnimatePhysics) Step(Time::deltaTime());
}

// A dt of 0 still makes a full step: triggers are taken, a freshly entered state fires its events
// at time 0, and poses are written.
void Animator::Step(float dt) {
  if (!controller_) return;
  const AnimatorController& c = *controller_;
  // Negative speeds count as 0, since Advance only moves forward.
  if (c.speedParameter() >= 0) dt *= std::max(0.f, floats_[c.speedParameter()]);

  // Triggers are only noted while the layers are visited; clearing one at once would hide it from
  // the layers that follow.
  std::vector<char> taken(triggers_.size(), 0);
  for (size_t i = 0; i < layers_.size(); ++i) {
    LayerRun& run = layers_[i];
    for (const AnimTransition& t : c.layers()[i].transitions) {
      if (t.trigger < 0 || !triggers_[t.trigger] || (t.from >= 0 && t.from != run.state)) continue;
      taken[t.trigger] = 1;
      Enter(run, t.to);
      break;
    }
  }
  // Cleared before Advance, so a trigger set by an event's operation is kept for the next step.
  for (size_t k = 0; k < taken.size(); ++k)
    if (taken[k]) triggers_[k] = 0;

  for (size_t i = 0; i < layers_.size(); ++i) Advance(static_cast<int>(i), dt);
  // Written in layer order, so a property driven by two layers ends with the later layer's value.
  for (size_t i = 0; i < layers_.size(); ++i) Write(c.layers()[i].states[layers_[i].state].clip, layers_[i].time);
}

void Animator::Advance(int layerIndex, float dt) {
  const AnimLayer& layer = controller_->layers()[layerIndex];
  LayerRun& run = layers_[layerIndex];
  float remaining = dt;
  for (int hop = 0; hop < kMaxHops && !run.ended; ++hop) {
    const AnimClip& clip = layer.states[run.state].clip;
    const AnimTransition* exit = ExitTransition(layer, run.state);
    float t0 = run.time, t1 = t0 + remaining;
    bool fresh = run.fresh;
    run.fresh = false;
    // A looping clip that has an exit-time transition plays one pass and leaves.
    if (clip.loop && !exit) {
      // At 0.9 s of a 1 s loop, a dt of 0.25 gives t1 = 1.15: events in (0.9, 1] fire, then those
      // in [0, 0.15]. This ends only because ReadClip refuses a looping clip of length 0.
      while (t1 >= clip.length) {
        FireEvents(clip, t0, clip.length, fresh);
        t0 = 0.f;
        t1 -= clip.length;
        fresh = true;  // the next cycle's start is part of the wrap
      }
      FireEvents(clip, t0, t1, fresh);
      run.time = t1;
      return;
    }
    if (t1 < clip.length) {
      FireEvents(clip, t0, t1, fresh);
      run.time = t1;
      return;
    }
    FireEvents(clip, t0, clip.length, fresh);
    if (!exit) {
      run.time = clip.length;
      // Keeps later steps out of the loop above, so the events at the clip's end don't fire again.
      run.ended = true;
      return;
    }
    Write(clip, clip.length);  // its end pose stands for what the next state leaves alone
    remaining = t1 - clip.length;
    Enter(run, exit->to);
  }
}

// Events in (from, to], or [from, to] when `from` is where the clip (or a loop cycle) starts.
void Animator::FireEvents(const AnimClip& clip, float from, float to, bool includeFrom) {
  for (const AnimEvent& e : clip.events) {
    // ReadClip sorts the events by time, so the first one past `to` ends the search.
    if (e.time > to) break;
    if (e.time < from || (e.time == from && !includeFrom)) continue;
    GameObject* target = events_[e.index].get();
    if (!target) continue;  // logged when binding, or destroyed since
    if (!AnimationEvents::Call(*target, e.call, e.arg) && !missingCallReported_[e.index]) {
      missingCallReported_[e.index] = 1;
      Log::Error("{}: field '{}.call': nothing on {} registered '{}'", controller_->file(), e.field, target->Path(), e.call);
    }
  }
}

// Position, rotation and scale are computed from the rest pose each time, so writes don't
// accumulate: a rest x of 10 and a key of 5 give 15 on each write. Active, alpha and color replace
// the current value.
void Animator::Write(const AnimClip& clip, float time) {
  for (const AnimTrack& track : clip.tracks) {
    const Target& t = tracks_[track.index];
    GameObject* g = t.object.get();
    if (!t.bound || !g) continue;
    glm::vec4 v = track.Sample(time);
    switch (track.property) {
      case AnimProperty::Active:
        g->SetActive(v.x != 0.f);
        break;
      case AnimProperty::AnchoredPosition:
        if (ui::RectTransform* r = t.rect.get()) r->anchoredPosition = glm::vec2(t.restPosition) + glm::vec2(v);
        break;
      case AnimProperty::LocalPosition:
        g->localPosition = t.restPosition + glm::vec3(v);
        break;
      case AnimProperty::LocalEulerAngles:
        // Keys are in degrees; multiplying on the right turns the object about its own rest-pose
        // axes.
        g->localRotation = t.restRotation * glm::quat(glm::radians(glm::vec3(v)));
        break;
      case AnimProperty::LocalScale:
        g->localScale = t.restScale * glm::vec3(v);
        break;
      case AnimProperty::Alpha:
        if (ui::CanvasGroup* group = t.group.get()) group->alpha = v.x;
        else if (ui::Graphic* graphic = t.graphic.get()) graphic->color.a = v.x;
        break;
      case AnimProperty::Color:
        if (ui::Graphic* graphic = t.graphic.get()) graphic->color = v;
        break;
    }
  }
}

void Animator::SetTrigger(std::string_view name) {
  if (!controller_) return;
  int i = controller_->TriggerIndex(name);
  if (i < 0) controller_->ReportUnknown("trigger", name);
  else triggers_[i] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
  if (!controller_) return;
  int i = controller_->TriggerIndex(name);
  if (i < 0) controller_->ReportUnknown("trigger", name);
  else triggers_[i] = 0;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (!controller_) return;
  int i = controller_->FloatIndex(name);
  if (i < 0) controller_->ReportUnknown("parameter", name);
  else floats_[i] = value;
}

float Animator::GetFloat(std::string_view name) const {
  if (!controller_) return 0.f;
  int i = controller_->FloatIndex(name);
  if (i < 0) {
    controller_->ReportUnknown("parameter", name);
    return 0.f;
  }
  return floats_[i];
}

// Only the layer's state changes here: the new pose shows at the next Step, no end pose is written
// for the state left, and triggers already set stay set.
void Animator::Play(std::string_view state, int layer) {
  if (!controller_) return;
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
    Log::Error("{}: Play: no layer {}", controller_->file(), layer);
    return;
  }
  int s = controller_->layers()[layer].StateIndex(state);
  if (s < 0) {
    Log::Error("{}: Play: no state '{}' in layer '{}'", controller_->file(), state, controller_->layers()[layer].name);
    return;
  }
  Enter(layers_[layer], s);
}

const std::string& Animator::currentState(int layer) const {
  // The method returns a reference, so the failure case needs a string that outlives the call.
  static const std::string none;
  if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return none;
  return controller_->layers()[layer].states[layers_[layer].state].name;
}

float Animator::stateTime(int layer) const {
  if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return 0.f;
  return layers_[layer].time;
}

}  // namespace sc
