/*
 * Runs the level editor's screen: it turns buttons, keys and clicks into edits of the model and
 * shows the result. An edit calls the model, and if the model reports a change, Done calls
 * Refresh, which rebuilds the course and markers, asks for a new check and writes the autosave.
 * Refresh compares revision numbers, so a change of selection alone has to call Redraw, ShowTexts
 * and ShowVerdict itself. The member car_ doubles as the mode switch: while it is set a test drive
 * runs, and editing keys and picking are off until EndTestDrive clears it. During the drive Update
 * records the car's positions, which EndTestDrive turns into the ghost line.
 */
#include "editor/level_editor.h"

#include "art/theme.h"
#include "editor/level_store.h"
#include "flow/loading_manager.h"
#include "platform/camera/orbit_camera.h"
#include "platform/camera/player_camera.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/files/files.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/resources/content_reader.h"
#include "platform/render/components.h"
#include "platform/render/mesh.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_field.h"
#include "platform/ui/theme.h"
#include "platform/vehicle/vehicle_package.h"
#include "state/catalogue.h"

#include <SDL.h>
#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace sc {
namespace {

constexpr double kGhostStep = 0.1;  // s between the test drive's recorded points
// At one point per 0.1 s this is 3600 s, an hour of driving; after that the drive goes on but the
// ghost grows no longer.
constexpr size_t kMostGhostPoints = 36000;
constexpr float kClickSlop = 8.f;  // window pixels a click may move and still pick
const glm::vec4 kMarkRed = ui::theme::Danger;
const glm::vec4 kGhostCyan{0.18f, 0.95f, 1.f, 1.f};
const glm::vec4 kSelectAmber{1.f, 0.54f, 0.f, 1.f};

// A negative time stands for "none", as in TestDriveLog and CheckVerdict, and prints as "--".
std::string Seconds(double t) { return t < 0 ? std::string("--") : fmt::format("{:.1f} s", t); }

// A thin bar from a to b, for the ghost's line.
std::pair<std::shared_ptr<Mesh>, glm::mat4> Bar(glm::vec3 a, glm::vec3 b, float thick) {
  // The box is built along its own z axis around its centre, so the matrix needs z along the
  // segment and the midpoint as its translation. The lower limit on the length avoids a division
  // by zero when a standing car has recorded the same point twice.
  glm::vec3 d = b - a;
  float length = std::max(glm::length(d), 0.01f);
  glm::vec3 z = d / length, x = glm::cross(glm::vec3(0.f, 1.f, 0.f), z);
  // For a vertical segment the cross product with the up vector is zero and normalising it would
  // give NaN, so the world's x axis stands in.
  x = glm::length(x) < 1e-3f ? glm::vec3(1.f, 0.f, 0.f) : glm::normalize(x);
  glm::vec3 y = glm::cross(z, x);
  glm::mat4 m(glm::vec4(x, 0.f), glm::vec4(y, 0.f), glm::vec4(z, 0.f), glm::vec4((a + b) * 0.5f, 1.f));
  return {Mesh::Box({thick, thick, length}), m};
}

// Puts a sphere of diameter `size` with its lowest point 1 m above `at`: for size 2 the centre is
// 2 m up. It is unlit so that its colour stays the same under whichever theme's light is set.
GameObject* Marker(GameObject* parent, const std::string& name, glm::vec3 at, glm::vec4 colour, float size) {
  GameObject* g = GameObject::Create(name, parent);
  g->localPosition = at + glm::vec3(0.f, size * 0.5f + 1.f, 0.f);
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Sphere(size * 0.5f, 16);
  r->color = colour;
  r->unlit = true;
  r->castShadows = false;
  return g;
}

// Indexes count from 0 and the shown numbers from 1. The lists are read without a range check, so
// the selection must name something that exists in the model's current level.
std::string Label(const EditorModel& m) {
  const auto& s = m.selection();
  const LevelFile& l = m.level();
  switch (s.kind) {
    case EditorSelection::Kind::Piece: return fmt::format("Piece {} of {}: {}", s.index + 1, l.pieces.size(), l.pieces[s.index].kind);
    case EditorSelection::Kind::Volume: return fmt::format("Volume {}: {}", s.index + 1, l.volumes[s.index].tag);
    case EditorSelection::Kind::Prop: return fmt::format("Prop {}: {}", s.index + 1, l.props[s.index].kind);
    case EditorSelection::Kind::Spawn: break;
  }
  return "The spawn point";
}

}  // namespace

// The first event decides the drive: once finishedAt or lost is set, neither changes again, so a
// crash after the finish doesn't count and a finish after a loss doesn't either. The time is
// relative to `start`, which TestDrive sets.
void TestDriveLog::OnTriggerEnter(GameObject& other) {
  if (other.tag == "Finish" && finishedAt < 0 && lost.empty()) finishedAt = Time::time() - start;
  if ((other.tag == "Respawner" || other.tag == "Hurdle") && lost.empty() && finishedAt < 0) lost = other.tag;
}

void LevelEditor::Awake() { Instance = this; }

void LevelEditor::Start() {
  orbit_ = EditorCamera ? EditorCamera->GetComponent<OrbitCamera>() : nullptr;
  if (!checkBinary.empty()) {
    // Beside the levels, not among them: the tab lists the folder's own files.
    std::filesystem::path scratch = MyLevelsFolder() / ".check";
    std::error_code ec;
    files::CreatePrivateDirs(scratch, ec);
    worker_ = std::make_unique<CheckWorker>(Engine::Current().mainThreadQueue(), scratch, checkBinary);
  }
  // This comes last because Open ends in Refresh, which hands the level to the worker if there is
  // one.
  Open(fileToEdit);
}

void LevelEditor::OnDestroy() { worker_.reset(); }

// With an empty path this takes the first file that has an autosave, else a fresh path. Such a
// file may never have been saved itself; the model then starts as a new level while the autosave
// is offered in the restore panel. A given path that doesn't exist also starts a new level, but
// with the default name.
void LevelEditor::Open(const std::filesystem::path& file) {
  std::filesystem::path folder = MyLevelsFolder();
  file_ = file;
  if (file_.empty()) {
    // A new level, unless a crash left edits of one: those are offered back first.
    auto left = FilesWithAutosave(folder);
    file_ = left.empty() ? NewLevelPath(folder, "My level") : left.front();
  }
  model_ = EditorModel();
  std::error_code ec;
  if (std::filesystem::exists(file_, ec)) {
    try {
      model_ = EditorModel(ReadLevelFile(file_));
    } catch (const ContentError& e) {
      // Changed since the start was checked: saving goes to a new file, so this one is not lost.
      Log::Error("editor: {}", e.what());
      EditorStatusText->SetText(fmt::format("Could not read it, starting anew: {}", e.what()));
      file_ = NewLevelPath(folder, "My level");
    }
  } else if (file.empty()) {
    LevelFile fresh = EditorModel::NewLevel();
    // Numbered by the files in the folder: with three there, the new one is "My level 4".
    fresh.name = fmt::format("My level {}", LevelFilesIn(folder).size() + 1);
    model_ = EditorModel(fresh);
  }
  // Looked up only now, because the steps above may still have changed file_.
  pending_ = PendingAutosave(file_);
  EditorRestorePanel->SetActive(pending_.has_value());
  // The level as opened counts as saved, so the Refresh below writes no autosave. Without this it
  // would write one for the same file whose autosave is just being offered.
  saved_ = model_.revision();
  // Each model counts its revisions itself, so the number drawn for the previous model could equal
  // the new one's and Refresh would skip the drawing. This value forces it.
  drawn_ = ~0u;
  Refresh();
}

// Replaces the whole model with the offered level. As saved_ then matches no revision, the Refresh
// here writes the autosave again, so the edits stay recoverable until Save.
void LevelEditor::Restore() {
  if (!pending_) return;
  model_ = EditorModel(*pending_);
  pending_.reset();
  saved_ = ~0u;  // not on disk yet
  EditorRestorePanel->SetActive(false);
  drawn_ = ~0u;
  Refresh();
  EditorStatusText->SetText("Your unsaved edits are back");
}

void LevelEditor::DiscardRestore() {
  pending_.reset();
  DropAutosave(file_);
  EditorRestorePanel->SetActive(false);
}

// Does nothing when this revision is already drawn. The old verdict is cleared before the new
// request, so that ShowVerdict says "Checking..." rather than showing a result for an earlier
// level.
void LevelEditor::Refresh() {
  if (drawn_ == model_.revision()) return;
  drawn_ = model_.revision();
  Redraw();
  ShowTexts();
  verdict_.reset();
  if (worker_) {
    // The answer may arrive after the editor is gone, so the callback holds a Ref and tests it
    // before it touches any member.
    worker_->Request(model_.level(), [this, self = Ref<LevelEditor>(this)](const CheckVerdict& v) {
      if (!self) return;
      verdict_ = v;
      ShowVerdict();
    });
  } else {
    // The -1 times and the suggested time of 0 show as "--", and UseSuggestedTime ignores the 0.
    verdict_ = CheckVerdict{false, "No check here: the game's binary is not known", {}, -1, -1, 0};
  }
  ShowVerdict();
  // This compares revisions, not contents. Undo also raises the revision: saved at 7, an edit
  // makes 8 and its undo 9, so an autosave is written although the level may equal the saved one.
  if (model_.revision() != saved_) {
    std::string why;
    if (!WriteAutosave(file_, model_.level(), why)) Log::Error("editor: the autosave failed: {}", why);
  }
}

// Rebuilds the course and all markers from the model. This also removes the CheckMark that
// ShowVerdict adds, so a caller that wants it kept must call ShowVerdict afterwards.
void LevelEditor::Redraw() {
  // Hidden at once: a destroy takes effect only at the end of the frame.
  for (GameObject* g : {EditorCourse, EditorMarks})
    for (const auto& child : g->children()) {
      child->SetActive(false);
      Destroy(child.get());
    }
  if (buildCourse) buildCourse(model_.level(), EditorCourse);
  if (environment) {
    try {
      environment->settings = LoadTheme(model_.level().theme).light;
    } catch (const ContentError& e) {
      Log::Error("editor: {}", e.what());  // the last look stays
    }
  }
  const LevelFile& level = model_.level();
  Marker(EditorMarks, "SpawnMarker", level.SpawnPoint.position, kGhostCyan, 1.2f);
  Pose selected = model_.SelectionPose();
  // Raised 2 m more than other markers so that it clears the spawn's: with the spawn selected,
  // that sphere ends 2.2 m above the point and this one begins at 3 m.
  Marker(EditorMarks, "SelectionMarker", selected.position + glm::vec3(0.f, 2.f, 0.f), kSelectAmber, 1.4f);
  int n = 0;
  for (const PieceMark& mark : model_.Marks()) Marker(EditorMarks, fmt::format("PieceMark{}", n++), mark.at, kMarkRed, 2.f);
  // The focus returns to the selected thing on each redraw outside a drive, so a shift made with
  // W, A, S or D lasts only until then.
  if (EditorFocus && !car_) EditorFocus->localPosition = selected.position;
}

void LevelEditor::ShowTexts() {
  const LevelFile& l = model_.level();
  EditorLevelText->SetText(fmt::format("{}  |  {} s", l.theme, l.LevelTime));
  // While the player is typing, the field is left alone, or a refresh would replace the half-typed
  // name.
  if (EditorNameField && !EditorNameField->editing()) EditorNameField->SetTextWithoutNotify(l.name);
  EditorSelectionText->SetText(Label(model_));
}

// An overlap takes precedence over the check: its text shows even when the verdict is finishable,
// and the CheckMark is then not drawn. Floating pieces have `other` at -1 and are passed over
// here; they get just their red marker from Redraw.
void LevelEditor::ShowVerdict() {
  auto marks = model_.Marks();
  auto overlap = std::find_if(marks.begin(), marks.end(), [](const PieceMark& m) { return m.other >= 0; });
  if (overlap != marks.end()) {
    EditorCheckText->SetText(Describe(*overlap, model_.level()));
    EditorCheckText->color = kMarkRed;
  } else if (!verdict_) {
    EditorCheckText->SetText("Checking...");
    EditorCheckText->color = ui::theme::TextSecondary;
  } else {
    EditorCheckText->SetText(verdict_->text);
    EditorCheckText->color = verdict_->finishable ? ui::theme::Success : kMarkRed;
    if (verdict_->at) Marker(EditorMarks, "CheckMark", *verdict_->at, kMarkRed, 3.f);
  }
  // The times don't depend on the branch above, so they show beside an overlap message too.
  if (verdict_)
    EditorTimesText->SetText(fmt::format("Autopilot {}  |  Keys {}  |  Suggested time {}", Seconds(verdict_->autopilotTime),
                                         Seconds(verdict_->keyboardTime),
                                         verdict_->suggestedTime > 0 ? fmt::format("{} s", verdict_->suggestedTime)
                                                                     : std::string("--")));
  else
    EditorTimesText->SetText("");
}

void LevelEditor::Done(bool changed) {
  if (changed) Refresh();
}

void LevelEditor::AppendPiece(const std::string& kind) { Done(model_.AppendPiece(kind)); }
void LevelEditor::AddProp(const std::string& kind) { Done(model_.AddProp(kind)); }
void LevelEditor::AddVolume(const std::string& tag) { Done(model_.AddVolume(tag)); }
void LevelEditor::Undo() { Done(model_.Undo()); }
void LevelEditor::Redo() { Done(model_.Redo()); }

void LevelEditor::Move(float right, float forward) {
  // Along the view: "forward" is away from the camera, in the plan.
  float yaw = orbit_ ? glm::radians(orbit_->yaw + 180.f) : 0.f;
  // The orbit's yaw points from the focus to the camera, hence the half turn. At an orbit yaw of
  // 180 `ahead` is (0, 0, 1) and `side`, to its right, is (1, 0, 0).
  glm::vec3 ahead(std::sin(yaw), 0.f, std::cos(yaw)), side(ahead.z, 0.f, -ahead.x);
  // To the nearest axis, so moves stay on the grid.
  auto axis = [](glm::vec3 v) {
    // The larger component wins and keeps its sign. With the view at 30 degrees, `ahead` is about
    // (0.5, 0, 0.87) and becomes +z, while `side` is (0.87, 0, -0.5) and becomes +x.
    return std::abs(v.x) > std::abs(v.z) ? glm::vec3(std::copysign(1.f, v.x), 0.f, 0.f)
                                         : glm::vec3(0.f, 0.f, std::copysign(1.f, v.z));
  };
  glm::vec3 by = (axis(side) * right + axis(ahead) * forward) * EditorModel::kGrid;
  Done(model_.Move(by));
}

void LevelEditor::Turn(int steps) { Done(model_.Rotate(steps * EditorModel::kTurnStep)); }
void LevelEditor::Raise(int steps) { Done(model_.Raise(steps * EditorModel::kRaiseStep)); }
void LevelEditor::Snap() { Done(model_.Snap()); }
void LevelEditor::Duplicate() { Done(model_.Duplicate()); }
void LevelEditor::Delete() { Done(model_.Delete()); }

void LevelEditor::SelectNext(int by) {
  // Pieces, then volumes, then props, then the spawn, round and round.
  const LevelFile& l = model_.level();
  std::vector<EditorSelection> all;
  for (size_t i = 0; i < l.pieces.size(); ++i) all.push_back({EditorSelection::Kind::Piece, static_cast<int>(i)});
  for (size_t i = 0; i < l.volumes.size(); ++i) all.push_back({EditorSelection::Kind::Volume, static_cast<int>(i)});
  for (size_t i = 0; i < l.props.size(); ++i) all.push_back({EditorSelection::Kind::Prop, static_cast<int>(i)});
  // The spawn makes the list non-empty, so the modulo below never divides by zero. Its index is 0
  // because the search compares the index as well as the kind.
  all.push_back({EditorSelection::Kind::Spawn, 0});
  auto at = std::find(all.begin(), all.end(), model_.selection());
  int i = at == all.end() ? 0 : static_cast<int>(at - all.begin());
  int n = static_cast<int>(all.size());
  // In C++ the remainder of a negative number is negative, so n is added and the remainder taken
  // again: from 0 by -1 with n = 5 gives -1, then 4, the spawn at the end.
  model_.Select(all[((i + by) % n + n) % n]);
  Redraw();  // the selection marker moves; the check stands
  ShowTexts();
  ShowVerdict();
}

// The test for a blank name only chooses the message; the name goes to SetName either way.
// ShowTexts is called directly because Done skips it when the model reports no change.
void LevelEditor::Rename(std::string name) {
  if (name.find_first_not_of(' ') == std::string::npos) EditorStatusText->SetText("A level needs a name: the old one stays");
  Done(model_.SetName(std::move(name)));
  ShowTexts();  // the field shows the name the level has: trimmed, or the old one
}

void LevelEditor::NextTheme() {
  std::vector<std::string> themes = ThemeNames();
  if (themes.empty()) return;
  auto at = std::find(themes.begin(), themes.end(), model_.level().theme);
  // A theme that isn't in the list leads to the first one, and the last wraps round: with three
  // themes, index 2 gives 3 % 3 = 0.
  size_t next = at == themes.end() ? 0 : (static_cast<size_t>(at - themes.begin()) + 1) % themes.size();
  Done(model_.SetTheme(themes[next]));
}

// `seconds` is a difference, not a new total: -5 on a level of 60 s asks the model for 55.
void LevelEditor::ChangeTime(int seconds) { Done(model_.SetTime(model_.level().LevelTime + seconds)); }

void LevelEditor::UseSuggestedTime() {
  // Does nothing while a check is under way, as Refresh has cleared the verdict. A changed time is
  // a new revision, so the level is then checked again.
  if (verdict_ && verdict_->suggestedTime > 0) Done(model_.SetTime(verdict_->suggestedTime));
}

void LevelEditor::Save() {
  std::string why;
  if (!SaveLevel(file_, model_.level(), why)) {
    EditorStatusText->SetText(fmt::format("Not saved: {}", why));
    Log::Error("editor: saving {} failed: {}", file_.string(), why);
    return;
  }
  // The autosave goes only after the save has succeeded; the failure path above returns early and
  // leaves both it and saved_ untouched.
  DropAutosave(file_);
  saved_ = model_.revision();
  EditorStatusText->SetText(fmt::format("Saved to {}", file_.filename().string()));
  Log::Info("editor: saved {}", file_.string());
}

void LevelEditor::TestDrive() {
  if (car_) return;
  // From the selected checkpoint, else from the spawn.
  Pose from{model_.level().SpawnPoint.position, Rotation({model_.level().SpawnPoint.yaw, 0.f, 0.f})};
  const auto& s = model_.selection();
  if (s.kind == EditorSelection::Kind::Volume && model_.level().volumes[s.index].tag == "checkpoint")
    from = ToPose(model_.level().volumes[s.index].placement);
  Redraw();  // a fresh course: crates where the file puts them, props from their first frame
  auto cars = S_AllCars::Instance();
  std::string name = cars ? cars->CurrentCarTemplate() : "car_0";
  car_ = VehiclePackage::SpawnCar(name, from.position, from.rotation,
                                  {.registerAsPlayer = true, .controllable = true, .engineRunning = true});
  // Tested before the cameras and panels are switched, so after a failed load the editor is still
  // in editing mode.
  if (!car_) {
    EditorStatusText->SetText(fmt::format("The car {} did not load (see the log)", name));
    return;
  }
  auto* log = car_->AddComponent<TestDriveLog>();
  log->start = driveStart_ = lastSample_ = Time::time();
  // Starts a new ghost at the car's starting point, discarding the points of the last drive.
  ghost_ = {from.position};
  if (orbit_) orbit_->SetEnabled(false);
  EditorCamera->AddComponent<PlayerCamera>();
  EditorPanel->SetActive(false);
  EditorDrivePanel->SetActive(true);
  EditorDriveText->SetText("Test drive: Esc or Back returns to the editor");
  Log::Info("editor: test drive from ({:.0f}, {:.0f}, {:.0f})", from.position.x, from.position.y, from.position.z);
}

// Takes the result from the car's log before destroying the car, then reverses what TestDrive
// switched: camera, panels and course.
void LevelEditor::EndTestDrive() {
  if (!car_) return;
  auto* log = car_->GetComponent<TestDriveLog>();
  EditorStatusText->SetText(log->finishedAt >= 0 ? fmt::format("Test drive: finished in {}", Seconds(log->finishedAt))
                            : !log->lost.empty() ? fmt::format("Test drive: lost to a {}", log->lost)
                                                 : std::string("Test drive: stopped"));
  Destroy(car_);
  // Cleared at once, because the destroy takes effect later and the rest of the editor, Redraw
  // below included, reads car_ to tell whether a drive is on.
  car_ = nullptr;
  if (auto* chase = EditorCamera->GetComponent<PlayerCamera>()) Destroy(chase);
  if (orbit_) orbit_->SetEnabled(true);
  EditorDrivePanel->SetActive(false);
  EditorPanel->SetActive(true);
  for (const auto& child : EditorGhostLine->children()) {
    child->SetActive(false);
    Destroy(child.get());
  }
  // A drive that ended before the first sample has just its starting point and draws no line.
  // Otherwise n points give n - 1 bars, merged into one mesh so that a single renderer draws them
  // all.
  if (ghost_.size() >= 2) {
    std::vector<std::pair<std::shared_ptr<Mesh>, glm::mat4>> bars;
    for (size_t i = 1; i < ghost_.size(); ++i) bars.push_back(Bar(ghost_[i - 1], ghost_[i], 0.25f));
    GameObject* line = GameObject::Create("GhostPath", EditorGhostLine);
    auto* r = line->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Merge(bars);
    r->color = kGhostCyan;
    r->unlit = true;
    r->castShadows = false;
  }
  Redraw();  // the course as it was, before the drive moved its crates
  ShowVerdict();
}

void LevelEditor::ViewFromSpawn() {
  if (!orbit_ || car_) return;
  const LevelPoint& spawn = model_.level().SpawnPoint;
  // The focus goes 20 m ahead of the spawn and the orbit is 26 m long on the opposite side, so the
  // camera ends up roughly 5 m behind the spawn, looking along its heading.
  EditorFocus->localPosition = spawn.position + glm::vec3(std::sin(glm::radians(spawn.yaw)), 0.f, std::cos(glm::radians(spawn.yaw))) * 20.f;
  orbit_->yaw = spawn.yaw + 180.f;
  orbit_->pitch = 12.f;
  orbit_->distance = 26.f;
}

// During a drive this only ends the drive; a second call leaves for the menu. The static path is
// cleared so that the next start without a chosen file reaches Open's search for autosaves.
void LevelEditor::Back() {
  if (car_) {
    EndTestDrive();
    return;
  }
  // What is not saved stays in the autosave, offered back next time.
  LevelEditor::fileToEdit.clear();
  if (LoadingManager::Instance) LoadingManager::Instance->LoadScene(SceneIndexes::Main_Menu, false, false, false);
}

void LevelEditor::Update() {
  // The drive's back button takes no focus (the pad drives the car), so the keys reach it here.
  if (car_ && (Input::PressedThisFrame(inputs::Back) || Input::PressedThisFrame(inputs::Pause))) EndTestDrive();
  if (car_) {
    // Samples are at least 0.1 s apart but fall on frames, so their spacing varies a little with
    // the frame rate.
    if (Time::time() - lastSample_ >= kGhostStep && ghost_.size() < kMostGhostPoints) {
      lastSample_ = Time::time();
      ghost_.push_back(car_->position());
    }
    if (auto* log = car_->GetComponent<TestDriveLog>(); log->finishedAt >= 0)
      EditorDriveText->SetText(fmt::format("Finished in {}! Esc or Back returns to the editor", Seconds(log->finishedAt)));
    else if (!log->lost.empty())
      EditorDriveText->SetText(fmt::format("Lost to a {}: Esc or Back returns to the editor", log->lost));
  }
  Keys();
  // A click on the course picks a piece; a drag turns the camera instead.
  for (const Touch& t : Input::touches()) {
    if (t.phase == TouchPhase::Began) {
      auto* events = ui::EventSystem::current();
      // Cleared first, so that a press on the UI or during a drive leaves no earlier point behind
      // for the release to pick with.
      pressedOnCourse_.reset();
      if (!car_ && !(events && events->IsPointerOverUI(t.fingerId))) pressedOnCourse_ = t.position;
    } else if (t.phase == TouchPhase::Ended && pressedOnCourse_) {
      if (glm::distance(t.position, *pressedOnCourse_) <= kClickSlop) Pick(t.position);
      pressedOnCourse_.reset();
    }
  }
}

void LevelEditor::Pick(glm::vec2 windowPoint) {
  auto* camera = EditorCamera ? EditorCamera->GetComponent<Camera>() : nullptr;
  glm::vec2 size(ui::Canvas::windowSize());
  // A window without area would cause a division by zero below.
  if (!camera || size.x <= 0 || size.y <= 0) return;
  glm::mat4 toWorld = glm::inverse(camera->ProjectionMatrix(size.x / size.y) * camera->ViewMatrix());
  // Window y runs down and the projection's y runs up, so y is flipped: in a 1280 by 720 window
  // the point (640, 180) becomes (0, 0.5).
  glm::vec2 ndc(windowPoint.x / size.x * 2.f - 1.f, 1.f - windowPoint.y / size.y * 2.f);
  auto at = [&](float depth) {
    // Takes a point at the given depth back into the world; the division by w undoes the
    // perspective. Depth -1 is the near end of the view and 1 the far end, and the two together
    // give the ray.
    glm::vec4 p = toWorld * glm::vec4(ndc, depth, 1.f);
    return glm::vec3(p) / p.w;
  };
  glm::vec3 from = at(-1.f);
  int piece = model_.PieceAt(from, glm::normalize(at(1.f) - from));
  // A click that meets no piece keeps the present selection.
  if (piece < 0 || !model_.Select({EditorSelection::Kind::Piece, piece})) return;
  Redraw();  // the selection marker moves; the check stands
  ShowTexts();
  ShowVerdict();
}

void LevelEditor::Keys() {
  int key = Input::keyPressedThisFrame();
  if (key < 0) return;
  if (car_) return;  // the drive's keys are the car's; Back returns
  // While text is being typed, letters belong to the field; otherwise an X in a level's name would
  // delete the selected thing.
  if (auto* events = ui::EventSystem::current(); events && events->typing()) return;
  // Scancodes name a key's position, not its letter, so on a German keyboard undo is on the key
  // marked Y and redo on the one marked Z.
  switch (key) {
    case SDL_SCANCODE_1: AppendPiece("box"); break;
    case SDL_SCANCODE_2: AppendPiece("ramp"); break;
    case SDL_SCANCODE_3: AppendPiece("curve"); break;
    case SDL_SCANCODE_4: AppendPiece("loop"); break;
    case SDL_SCANCODE_5: AppendPiece("kicker"); break;
    case SDL_SCANCODE_6: AppendPiece("slope"); break;
    case SDL_SCANCODE_7: AppendPiece("cylinder"); break;
    case SDL_SCANCODE_8: AppendPiece("plane"); break;
    case SDL_SCANCODE_I: Move(0.f, 1.f); break;
    case SDL_SCANCODE_K: Move(0.f, -1.f); break;
    case SDL_SCANCODE_J: Move(-1.f, 0.f); break;
    case SDL_SCANCODE_L: Move(1.f, 0.f); break;
    case SDL_SCANCODE_Q: Turn(-1); break;
    case SDL_SCANCODE_E: Turn(1); break;
    case SDL_SCANCODE_R: Raise(1); break;
    case SDL_SCANCODE_F: Raise(-1); break;
    case SDL_SCANCODE_G: Snap(); break;
    case SDL_SCANCODE_C: Duplicate(); break;
    case SDL_SCANCODE_X:
    case SDL_SCANCODE_DELETE: Delete(); break;
    case SDL_SCANCODE_LEFTBRACKET: SelectNext(-1); break;
    case SDL_SCANCODE_RIGHTBRACKET: SelectNext(1); break;
    case SDL_SCANCODE_Z: Undo(); break;
    case SDL_SCANCODE_Y: Redo(); break;
    case SDL_SCANCODE_V: ViewFromSpawn(); break;
    case SDL_SCANCODE_T: TestDrive(); break;
    case SDL_SCANCODE_F5: Save(); break;
    case SDL_SCANCODE_N:
      if (EditorNameField) EditorNameField->BeginEdit();
      break;
    case SDL_SCANCODE_W:
    case SDL_SCANCODE_A:
    case SDL_SCANCODE_S:
    case SDL_SCANCODE_D: {
      if (!orbit_) break;
      float yaw = glm::radians(orbit_->yaw + 180.f);
      glm::vec3 ahead(std::sin(yaw), 0.f, std::cos(yaw)), side(ahead.z, 0.f, -ahead.x);
      // Unlike Move, this keeps the view's exact direction, since the focus needn't stay on the
      // grid. It shifts 5 m per press and changes nothing in the level.
      glm::vec3 by = key == SDL_SCANCODE_W ? ahead : key == SDL_SCANCODE_S ? -ahead : key == SDL_SCANCODE_D ? side : -side;
      EditorFocus->localPosition += by * 5.f;
      break;
    }
    default: break;
  }
}

}  // namespace sc
