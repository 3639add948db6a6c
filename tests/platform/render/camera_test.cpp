/*
 * Checks which camera is chosen and how it maps the world to the screen. The selection tests
 * switch cameras on and off and compare Camera::main, which goes by tag, with Camera::current,
 * which goes by depth first. The projection tests use one camera at (2, 3, 4) and compare
 * WorldToScreen and the frustum with values worked out from the field of view and the aspect
 * ratio.
 */
#include "platform/render/components.h"
#include "platform/render/frustum.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace sc {
namespace {

// The new object keeps the component, so callers hold a plain pointer and delete nothing. Create a
// testkit::World first, as each test here does.
Camera* MakeCamera(const char* name, const char* tag, glm::vec3 at = glm::vec3(0.f)) {
  GameObject* g = GameObject::Create(name);
  g->tag = tag;
  g->localPosition = at;
  return g->AddComponent<Camera>();
}

TEST(Camera, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
  testkit::World world;
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* untagged = MakeCamera("Other", "Untagged");
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = MakeCamera("First", "MainCamera");
  Camera* second = MakeCamera("Second", "MainCamera");
  EXPECT_EQ(Camera::main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  // Switching off the object counts the same as disabling the camera on it.
  second->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr) << "a disabled main camera means nothing 3D";
  first->SetEnabled(true);
  EXPECT_EQ(Camera::main(), first);
  (void)untagged;
}

// The renderer draws through the highest enabled depth, the main camera winning a tie, so a
// second camera shown over the main one takes the screen and gives it back when hidden.
TEST(Camera, CurrentIsTheHighestEnabledDepthWithTheMainCameraWinningATie) {
  testkit::World world;
  EXPECT_EQ(Camera::current(), nullptr);
  Camera* other = MakeCamera("Other", "Untagged");
  EXPECT_EQ(Camera::current(), other) << "any enabled camera is better than none";
  Camera* mainCam = MakeCamera("Main", "MainCamera");
  // Both cameras have the default depth and the other one was created first, so only the tag can
  // decide this.
  EXPECT_EQ(Camera::current(), mainCam);
  Camera* cut = MakeCamera("Cut", "Untagged");
  cut->depth = 1.f;
  EXPECT_EQ(Camera::current(), cut);
  mainCam->SetEnabled(false);
  EXPECT_EQ(Camera::current(), cut);
  cut->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::current(), other);
  mainCam->SetEnabled(true);
  EXPECT_EQ(Camera::current(), mainCam);
}

class CameraProjection : public ::testing::Test {
 protected:
  // Must stay above camera: members are initialised in the order they are declared, and the world
  // has to exist before MakeCamera runs.
  testkit::World world;
  glm::ivec2 viewport{1280, 720};
  Camera* camera = MakeCamera("Cam", "MainCamera", {2, 3, 4});
};

TEST_F(CameraProjection, LooksAlongForwardWithRightAndUpOnScreen) {
  // An unturned camera looks along +Z, so this point is 10 units straight ahead.
  glm::vec2 centre = camera->WorldToScreen({2, 3, 14}, viewport);
  EXPECT_NEAR(centre.x, 640.f, 0.01f);
  EXPECT_NEAR(centre.y, 360.f, 0.01f);
  EXPECT_GT(camera->WorldToScreen({3, 3, 14}, viewport).x, 640.f) << "+X is to the right";
  EXPECT_LT(camera->WorldToScreen({2, 4, 14}, viewport).y, 360.f) << "+Y is up, screen y runs down";
}

TEST_F(CameraProjection, FieldOfViewMeetsTheScreenEdges) {
  // A point half the vertical field of view above the axis lands on the top edge.
  float up = 10.f * std::tan(glm::radians(camera->fieldOfView / 2));
  EXPECT_NEAR(camera->WorldToScreen({2, 3 + up, 14}, viewport).y, 0.f, 0.05f);
  // fieldOfView is the vertical angle. The view is wider than it is high by the aspect ratio, so
  // the sideways reach at the same distance is up times 1280 / 720.
  float right = up * 1280.f / 720.f;
  EXPECT_NEAR(camera->WorldToScreen({2 + right, 3, 14}, viewport).x, 1280.f, 0.05f);
}

TEST_F(CameraProjection, RoundTripsThroughTheInverseWhenTurned) {
  camera->gameObject()->localRotation = glm::angleAxis(glm::radians(35.f), glm::normalize(glm::vec3(0.2f, 1, 0.1f)));
  glm::mat4 vp = camera->ProjectionMatrix(1280.f / 720.f) * camera->ViewMatrix();
  for (glm::vec3 p : {glm::vec3(5, 1, 20), glm::vec3(-3, 8, 9), glm::vec3(10, -2, 40)}) {
    glm::vec2 s = camera->WorldToScreen(p, viewport);
    glm::vec4 clip = vp * glm::vec4(p, 1);
    // Undoes the viewport mapping: x from 0..1280 to -1..1, and y from 0..720 to 1..-1 because
    // screen y runs down. A screen point has no depth, so z is taken from the clip position.
    glm::vec4 ndc(s.x / 640.f - 1.f, 1.f - s.y / 360.f, clip.z / clip.w, 1.f);
    glm::vec4 back = glm::inverse(vp) * ndc;
    glm::vec3 world = glm::vec3(back) / back.w;
    EXPECT_NEAR(glm::distance(world, p), 0.f, 1e-2f);
  }
  // The camera's forward projects to the centre whatever its pose.
  glm::vec2 ahead = camera->WorldToScreen(camera->gameObject()->position() + camera->gameObject()->forward() * 7.f, viewport);
  EXPECT_NEAR(ahead.x, 640.f, 0.05f);
  EXPECT_NEAR(ahead.y, 360.f, 0.05f);
}

TEST_F(CameraProjection, FrustumKeepsWhatIsSeenAndCullsTheRest) {
  camera->farClipPlane = 100.f;
  // The planes come from the matrices passed in, so farClipPlane has to be set before this line.
  Frustum f(camera->ProjectionMatrix(1280.f / 720.f) * camera->ViewMatrix());
  auto box = [](glm::vec3 c, float h = 0.5f) { return Bounds{c - glm::vec3(h), c + glm::vec3(h)}; };
  // About -14.42, the edge of the view at z 20. The straddling box below spans -15.92 to -13.92
  // and crosses it. The one just off ends at -15.92, still outside at its far face, where the edge
  // has moved out to about -15.45.
  float leftEdge = 2.f - 16.f * std::tan(glm::radians(30.f)) * 1280.f / 720.f;  // 16 m ahead
  // The far plane is at z 104, the camera's 4 plus 100. The box that straddles it reaches from 99
  // to 109, while the one beyond starts at 109.5.
  struct Case {
    const char* what;
    Bounds b;
    bool kept;
  } cases[] = {
      {"ahead", box({2, 3, 20}), true},
      {"behind", box({2, 3, -5}), false},
      {"beyond far", box({2, 3, 110}), false},
      {"straddles far", box({2, 3, 104}, 5), true},
      {"far left of view", box({-60, 3, 20}), false},
      {"straddles left edge", box({leftEdge - 0.5f, 3, 20}, 1), true},
      {"just off left edge", box({leftEdge - 2.5f, 3, 20}, 1), false},
      {"above", box({2, 40, 20}), false},
      {"around the camera", box({2, 3, 4}, 2), true},
  };
  for (const Case& c : cases) EXPECT_EQ(f.Intersects(c.b), c.kept) << c.what;
}

}  // namespace
}  // namespace sc
