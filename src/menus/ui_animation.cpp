/*
 * Holds an object's first animation back in a routine that Start launches, while later enablings
 * can play at once; ColorChanger separately sets its image's colour.
 */
#include "menus/ui_animation.h"

#include "flow/loading_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

namespace sc {

AnimatedObject::Run& AnimatedObject::run() { return Engine::Current().Service<Run>(); }

void AnimatedObject::OnEnable() {
  // Until some AnimatedObject has started, enabling plays nothing, because the routine from Start
  // will fire the trigger.
  if (playOnEnable && !run().FirstTime) PlayAnimation();
}

void AnimatedObject::Start() {
  StartRoutine(WaitForLoadingPanelCloseRoutine());
  run().FirstTime = false;
}

void AnimatedObject::PlayAnimation() { animator->SetTrigger(trigger); }

Routine AnimatedObject::WaitForLoadingPanelCloseRoutine() {
  // Without a LoadingManager there is nothing to wait for, so the condition holds.
  co_await WaitUntil{[] { return !LoadingManager::Instance || !LoadingManager::Instance->LoadingDetail; }};
  PlayAnimation();
}

void ColorChanger::Awake() { image = GetComponent<ui::Image>(); }
void ColorChanger::SetDefaultColor() { image->color = {1.f, 1.f, 1.f, 1.f}; }
void ColorChanger::ChangeColor() { image->color = {0.f, 1.f, 0.f, 1.f}; }

}  // namespace sc
