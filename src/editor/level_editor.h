#pragma once
// The editor scene's behaviour: the level being edited and drawn, the tools the palette, the
// buttons and the keys work, the check as the level changes, saving and the autosave, and the
// test drive, straight from the editor into driving and back.
//
// Keys: 1-8 append a piece (straight, ramp, curve, loop, kicker, slope, pillar, marking); I J K L
// move the selection, Q E turn it, R F raise and lower it, G snaps it to the nearest free end,
// C duplicates, X or Delete deletes; [ and ] select the previous and next thing; Z undo, Y redo;
// W A S D pan the camera, the mouse orbits and zooms, a click on a piece selects it, V looks
// from the spawn; T test drives,
// F5 saves; Esc or Backspace goes back (from a drive to the editor). N names the level (a click
// on the name or Enter on it does too); while the name is typed, no other key acts.
#include "editor/check_verdict.h"
#include "editor/check_worker.h"
#include "editor/editor_model.h"
#include "platform/core/object.h"
#include "platform/render/components.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sc {

class OrbitCamera;
namespace ui {
class Text;
class TextField;
}

class LevelEditor : public Component {
 public:
  static inline Ref<LevelEditor> Instance;
  // The file the next editor scene opens: empty for a new level in the levels folder.
  static inline std::filesystem::path fileToEdit;
  // The game's binary, which checks levels (`--check-level`); without it there is no check.
  static inline std::filesystem::path checkBinary;

  // Set by the scene's builder: how to draw a level's course under a parent.
  std::function<void(const LevelFile&, GameObject*)> buildCourse;
  Environment* environment = nullptr;  // the scene's look, which follows the level's theme

  GameObject* EditorPanel = nullptr;    // every editing control; hidden while driving
  GameObject* EditorPalette = nullptr;
  ui::Text* EditorCheckText = nullptr;  // "Finishable", or why not
  ui::Text* EditorTimesText = nullptr;  // the drivers' times and the suggested LevelTime
  ui::Text* EditorSelectionText = nullptr;
  ui::TextField* EditorNameField = nullptr;  // the level's name, typed
  ui::Text* EditorLevelText = nullptr;  // theme and LevelTime
  ui::Text* EditorStatusText = nullptr; // what the last save or drive did
  GameObject* EditorRestorePanel = nullptr;
  GameObject* EditorDrivePanel = nullptr;  // shown while test driving
  ui::Text* EditorDriveText = nullptr;
  GameObject* EditorCamera = nullptr;
  GameObject* EditorFocus = nullptr;  // what the camera orbits; panned by the keys
  GameObject* EditorCourse = nullptr;
  GameObject* EditorMarks = nullptr;     // overlap and float markers, the check's failure point
  GameObject* EditorGhostLine = nullptr; // the last test drive's path

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Tools: the palette's and toolbar's buttons call these, and the keys.
  void AppendPiece(const std::string& kind);
  void AddProp(const std::string& kind);
  void AddVolume(const std::string& tag);
  void Undo();
  void Redo();
  void Move(float right, float forward);  // grid steps, along the camera's view
  void Turn(int steps);
  void Raise(int steps);
  void Snap();
  void Duplicate();
  void Delete();
  void SelectNext(int by);
  void Rename(std::string name);
  void NextTheme();
  void ChangeTime(int seconds);
  void UseSuggestedTime();
  void Save();
  void TestDrive();
  void EndTestDrive();
  void ViewFromSpawn();
  void Back();  // ends a drive, or leaves for the menu
  void Restore();
  void DiscardRestore();

  const EditorModel& model() const { return model_; }
  bool driving() const { return car_ != nullptr; }
  const std::filesystem::path& file() const { return file_; }

 private:
  void Open(const std::filesystem::path& file);
  void Refresh();  // after a change: redraw, check, autosave
  void Redraw();
  void ShowVerdict();
  void ShowTexts();
  void Done(bool changed);
  void Keys();
  void Pick(glm::vec2 windowPoint);  // selects the piece under it

  EditorModel model_;
  std::filesystem::path file_;
  std::unique_ptr<CheckWorker> worker_;
  std::optional<CheckVerdict> verdict_;
  unsigned drawn_ = ~0u;      // the revision on screen
  unsigned saved_ = 0;        // the revision on disk
  std::optional<LevelFile> pending_;  // an autosave offered back
  OrbitCamera* orbit_ = nullptr;
  GameObject* car_ = nullptr;
  double driveStart_ = 0, lastSample_ = 0;
  std::vector<glm::vec3> ghost_;
  std::optional<glm::vec2> pressedOnCourse_;  // where a touch began off the UI, window pixels
};

// On the test-drive car: the first Finish, hurdle or fall it meets.
class TestDriveLog : public Component {
 public:
  double finishedAt = -1;  // game seconds from the start
  std::string lost;        // "Hurdle" or "Respawner"
  double start = 0;
  void OnTriggerEnter(GameObject& other) override;
};

}  // namespace sc
