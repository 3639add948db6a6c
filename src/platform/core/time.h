#pragma once
// The game clock. Game time is scaled by timeScale (0 stops it); real time is not.
namespace sc {

class Time {
 public:
  static float deltaTime();          // scaled; the fixed step inside FixedUpdate
  static float unscaledDeltaTime();
  static double time();              // game seconds since start
  static double unscaledTime();      // real seconds since start (fixed steps when headless)
  static float timeScale();
  static void SetTimeScale(float scale);
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float dt);
  static long frameCount();
};

}  // namespace sc
