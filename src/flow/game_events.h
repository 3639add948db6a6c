#pragma once
// What the scene flow tells the folders above it without naming them: the sound manager and the
// ad manager subscribe here, and the flow raises each event where it used to call them. A
// subscription lasts while its Registration lives; the subscriber keeps it as a member.
#include "platform/core/registration.h"

#include <functional>

namespace sc {

template <class... Args>
class GameEvent {
 public:
  Registration Subscribe(std::function<void(Args...)> listener) { return listeners_.Add(std::move(listener)); }
  // Every subscriber, oldest first.
  void Raise(Args... args) const {
    listeners_.ForEach([&](const std::function<void(Args...)>& listener) { listener(args...); });
  }

 private:
  Registry<std::function<void(Args...)>> listeners_;
};

struct GameEvents {
  // A scene switch begins (a request made during one begins once it has ended): the car's
  // sounds go off and the music fades out.
  static inline GameEvent<> SwitchStarted;
  // The switch's loading screen is up and the switch asked for an interstitial; it goes on at
  // once, without waiting for the ad.
  static inline GameEvent<> InterstitialAsked;
  // The switch asked for the rectangle banner while its loading screen is up.
  static inline GameEvent<> RectBannerAsked;
  // The switch is over and its loading screen goes, just before the new scene takes over.
  static inline GameEvent<> LoadingScreenHidden;
  // The main menu has taken over after its switch: the menu music.
  static inline GameEvent<> MainMenuStarted;
  // A mission is about to start after its switch: the banner.
  static inline GameEvent<> MissionStarting;
  // The level editor has taken over after its switch: no ads.
  static inline GameEvent<> EditorStarted;
};

}  // namespace sc
