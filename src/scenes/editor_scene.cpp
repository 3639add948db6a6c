/*
 * Builds the level editor's objects and wires the controls to one LevelEditor component. The
 * component comes first, then the camera with the focus object it orbits, then the canvas. The
 * helpers fill that canvas region by region: they make the widgets, store those the editor needs
 * in its fields and attach listeners that call its methods. Nothing here edits a level; control
 * passes to LevelEditor once a button is pressed or the name field is finished.
 */
#include "scenes/editor_scene.h"

#include "art/theme.h"
#include "editor/level_editor.h"
#include "editor/level_picture.h"
#include "platform/camera/orbit_camera.h"
#include "platform/render/components.h"
#include "platform/render/texture.h"
#include "platform/ui/text_field.h"
#include "platform/ui/widgets.h"
#include "scenes/level_builder.h"
#include "scenes/ui_kit.h"

#include <functional>
#include <string>
#include <utility>

namespace sc {
namespace {

using ui::ButtonKind;
using ui::Place;
using ui::RectOf;
using ui::TextStyle;

constexpr glm::vec2 kTool{128, 52};
constexpr float kGap = 6.f;

// A small pill button at a column and row of a corner's grid: the editor's tools are many, so
// they are lower and narrower than the menus' buttons.
ui::Button* Tool(GameObject* parent, std::string name, std::string label, glm::vec2 anchor, int column, int row,
                 std::function<void()> action, ButtonKind kind = ButtonKind::Secondary) {
  ui::Button* b = ui::MakeButton(parent, std::move(name), std::move(label), kind);
  // The signs turn column and row into steps away from the anchored corner, so one formula serves
  // the corners: x grows from the left and shrinks from the right, y goes down from the top.
  float sx = anchor.x < 0.5f ? 1.f : -1.f, sy = anchor.y > 0.5f ? -1.f : 1.f;
  // From the top left, column 1 and row 2 give {150, -220}: 16 + 134 across and 104 + 2 * 58 down.
  // The 104 leaves room for the top bar, whose 72-high back button ends 88 below the edge.
  Place(b, anchor, kTool, {sx * (16.f + column * (kTool.x + kGap)), sy * (104.f + row * (kTool.y + kGap))});
  b->gameObject()->Find("Label")->GetComponent<ui::Text>()->fontSize = 18;
  b->onClick.AddSceneListener(std::move(action));
  return b;
}

// The piece itself at the button's left, the label beside it: a newcomer picks by shape.
void AddPreview(ui::Button* b, const std::string& kind) {
  Image picture(kPreviewSize, kPreviewSize);
  PiecePicture(picture, kind);
  ui::Image* preview = ui::MakeImage(b->gameObject(), "Preview");
  preview->texture = Texture::FromImage(picture);
  // Lets clicks on the picture fall through to the button under it.
  preview->raycastTarget = false;
  Place(preview, {0.f, 0.5f}, {40, 40}, {6, 0});
  GameObject* label = b->gameObject()->Find("Label");
  label->GetComponent<ui::Text>()->fontSize = 16;  // the longest label fits beside the picture
  // Moves only the label's left edge, so the text keeps to what remains of the button. The shift
  // adds to the present inset: a second call would move it again.
  ui::SetLeft(*RectOf(label), RectOf(label)->offsetMin().x + 40.f);
}

// Fills the left side with two columns of buttons that each add one thing to the course. The three
// lists share one slot counter, so the grid runs on from list to list: pieces take slots 0 to 7,
// props 8 to 11 and volumes 12 to 14.
void BuildPalette(LevelEditor* editor, GameObject* panel) {
  SC_MAKE(editor, EditorPalette, ui::MakeRect, panel);
  RectOf(editor->EditorPalette)->Stretch();
  GameObject* palette = editor->EditorPalette;
  const std::pair<const char*, const char*> pieces[] = {{"box", "Straight 1"}, {"ramp", "Ramp 2"},     {"curve", "Curve 3"},
                                                        {"loop", "Loop 4"},    {"kicker", "Kicker 5"}, {"slope", "Slope 6"},
                                                        {"cylinder", "Pillar 7"}, {"plane", "Marking 8"}};
  int slot = 0;
  for (auto [kind, label] : pieces) {
    std::string k = kind;
    // The remainder is the column and the quotient the row: slot 5, the slope, lands in column 1
    // of row 2.
    ui::Button* b = Tool(palette, "Piece_" + k, label, {0.f, 1.f}, slot % 2, slot / 2, [editor, k] { editor->AppendPiece(k); });
    AddPreview(b, k);
    if (slot == 0) ui::FocusFirst(panel, {b});  // keys and the pad start on the first piece
    ++slot;
  }
  const std::pair<const char*, const char*> props[] = {
      {"obstacle", "Crate"}, {"animated", "Hammer"}, {"cutscene", "Slow-mo"}, {"fireworks", "Fireworks"}};
  for (auto [kind, label] : props) {
    std::string k = kind;
    Tool(palette, "Prop_" + k, label, {0.f, 1.f}, slot % 2, slot / 2, [editor, k] { editor->AddProp(k); });
    ++slot;
  }
  const std::pair<const char*, const char*> volumes[] = {{"checkpoint", "Checkpoint"}, {"Hurdle", "Hurdle"}, {"Respawner", "Void"}};
  for (auto [tag, label] : volumes) {
    // The tag reaches AddVolume exactly as spelled in the list, capitals included.
    std::string t = tag;
    Tool(palette, "Volume_" + t, label, {0.f, 1.f}, slot % 2, slot / 2, [editor, t] { editor->AddVolume(t); });
    ++slot;
  }
}

void BuildTools(LevelEditor* editor, GameObject* panel) {
  struct Entry {
    const char* name;
    const char* label;
    std::function<void()> action;
  };
  // Opposite tools share a method and differ in the sign they pass, so the lambdas carry the
  // arguments.
  const Entry tools[] = {
      {"EditorMoveLeft", "Left J", [editor] { editor->Move(-1.f, 0.f); }},
      {"EditorMoveRight", "Right L", [editor] { editor->Move(1.f, 0.f); }},
      {"EditorMoveAway", "Away I", [editor] { editor->Move(0.f, 1.f); }},
      {"EditorMoveNear", "Near K", [editor] { editor->Move(0.f, -1.f); }},
      {"EditorTurnLeft", "Turn left Q", [editor] { editor->Turn(-1); }},
      {"EditorTurnRight", "Turn right E", [editor] { editor->Turn(1); }},
      {"EditorRaise", "Raise R", [editor] { editor->Raise(1); }},
      {"EditorLower", "Lower F", [editor] { editor->Raise(-1); }},
      {"EditorSnap", "Snap G", [editor] { editor->Snap(); }},
      {"EditorDuplicate", "Copy C", [editor] { editor->Duplicate(); }},
      {"EditorDelete", "Delete X", [editor] { editor->Delete(); }},
      {"EditorSpawnView", "From spawn V", [editor] { editor->ViewFromSpawn(); }},
      {"EditorPrevious", "Select [", [editor] { editor->SelectNext(-1); }},
      {"EditorNext", "Select ]", [editor] { editor->SelectNext(1); }},
      {"EditorTheme", "Theme", [editor] { editor->NextTheme(); }},
      {"EditorUseTime", "Use time", [editor] { editor->UseSuggestedTime(); }},
      {"EditorTimeDown", "Time -5", [editor] { editor->ChangeTime(-5); }},
      {"EditorTimeUp", "Time +5", [editor] { editor->ChangeTime(5); }},
  };
  int slot = 0;
  for (const Entry& e : tools) {
    // Columns count inward from the right edge here, so 1 - slot % 2 puts even slots on the left
    // and the pairs read in list order: Left at x -150, Right at -16. The 18 tools fill nine rows.
    Tool(panel, e.name, e.label, {1.f, 1.f}, 1 - slot % 2, slot / 2, e.action);
    ++slot;
  }
}

void BuildTopBar(LevelEditor* editor, GameObject* panel) {
  ui::Button* back = ui::MakeIconButton(panel, "EditorBack", "back");
  Place(back, {0.f, 1.f}, {72, 72}, {16, -16});
  back->cancel = true;
  back->onClick.AddSceneListener(*editor, &LevelEditor::Back);
  SC_MAKE(editor, EditorNameField, ui::MakeTextField, panel, "", "Name your level (N)");
  Place(editor->EditorNameField, ui::anchors::TopLeft, {340, 48}, {104, -14});
  editor->EditorNameField->characterLimit = 40;
  editor->EditorNameField->onEndEdit.AddSceneListener(*editor, &LevelEditor::Rename);
  SC_MAKE(editor, EditorLevelText, LabelAt, panel, "", TextStyle::Heading, ui::anchors::TopLeft, {260, 40}, {460, -18},
          ui::HAlign::Left);
  SC_MAKE(editor, EditorSelectionText, LabelAt, panel, "", TextStyle::Body, ui::anchors::TopLeft, {600, 28}, {104, -56},
          ui::HAlign::Left);
  const std::tuple<const char*, const char*, void (LevelEditor::*)(), ButtonKind> bar[] = {
      {"EditorUndo", "Undo Z", &LevelEditor::Undo, ButtonKind::Secondary},
      {"EditorRedo", "Redo Y", &LevelEditor::Redo, ButtonKind::Secondary},
      {"EditorTest", "Test T", &LevelEditor::TestDrive, ButtonKind::Primary},
      {"EditorSave", "Save F5", &LevelEditor::Save, ButtonKind::Primary},
  };
  float x = -16.f;
  // Placed from the right edge inward, hence the reverse walk: Save at x -16, Test at -152, Redo
  // at -288 and Undo at -424, which reads Undo to Save from left to right.
  for (auto it = std::rbegin(bar); it != std::rend(bar); ++it) {
    auto [name, label, action, kind] = *it;
    ui::Button* b = ButtonAt(panel, name, label, kind, ui::anchors::TopRight, {x, -16}, 130);
    b->gameObject()->Find("Label")->GetComponent<ui::Text>()->fontSize = 22;
    b->onClick.AddSceneListener(*editor, action);
    x -= 130.f + kGap;
  }
}

void BuildStatus(LevelEditor* editor, GameObject* panel) {
  // A dark strip, so the verdict reads over any sky.
  ui::Image* strip = ui::MakeImage(panel, "EditorStatusBar", "", ui::theme::Rgba(palette::Backdrop, 0.8f));
  ui::RectTransform* rt = RectOf(strip);
  // Anchored to both bottom corners, so the strip follows the canvas width: a sizeDelta of 0
  // across adds nothing to it, and 96 is the height, growing up from the bottom pivot.
  rt->SetAnchors({0.f, 0.f}, {1.f, 0.f});
  rt->pivot = {0.5f, 0.f};
  rt->sizeDelta = {0.f, 96.f};
  rt->anchoredPosition = {0.f, 0.f};
  // The three lines stack within the strip's 96: this one starts 56 up and ends at its top, the
  // times start at 28 and the status at 2.
  SC_MAKE(editor, EditorCheckText, LabelAt, panel, "", TextStyle::Heading, ui::anchors::Bottom, {1240, 40}, {0, 56});
  SC_MAKE(editor, EditorTimesText, LabelAt, panel, "", TextStyle::Body, ui::anchors::Bottom, {1000, 30}, {0, 28});
  SC_MAKE(editor, EditorStatusText, LabelAt, panel, "Add pieces from the palette on the left: the check runs as you build",
          TextStyle::Body, ui::anchors::Bottom, {1000, 26}, {0, 2});
}

void BuildRestore(LevelEditor* editor, GameObject* canvas) {
  SC_MAKE(editor, EditorRestorePanel, ModalPanel, canvas, "UNSAVED EDITS", {640, 320});
  GameObject* window = WindowOf(editor->EditorRestorePanel);
  LabelAt(window, "EditorRestoreQuestion", "Edits of this level were not saved: bring them back?", TextStyle::Body,
          ui::anchors::Top, {600, 34}, {0, -110});
  ui::Button* discard = ButtonAt(window, "EditorDiscard", "DISCARD", ButtonKind::Secondary, ui::anchors::Bottom, {-135, 40}, 240);
  discard->onClick.AddSceneListener(*editor, &LevelEditor::DiscardRestore);
  ui::Button* restore = ButtonAt(window, "EditorRestore", "RESTORE", ButtonKind::Primary, ui::anchors::Bottom, {135, 40}, 240);
  restore->onClick.AddSceneListener(*editor, &LevelEditor::Restore);
  // The focus starts on RESTORE, so confirming at once picks the answer that keeps the edits.
  ui::FocusFirst(editor->EditorRestorePanel, {restore});
}

void BuildDriveBar(LevelEditor* editor, GameObject* canvas) {
  // Made on the canvas rather than in EditorPanel, so the bar can show while the editing panel is
  // switched off.
  SC_MAKE(editor, EditorDrivePanel, ui::MakeRect, canvas);
  RectOf(editor->EditorDrivePanel)->Stretch();
  ui::Button* back = ui::MakeIconButton(editor->EditorDrivePanel, "EditorDriveBack", "back");
  Place(back, {0.f, 1.f}, {72, 72}, {16, -16});
  back->cancel = true;
  back->navigable = false;  // the pad drives the car; Back and Pause end the drive (LevelEditor)
  back->onClick.AddSceneListener(*editor, &LevelEditor::EndTestDrive);
  SC_MAKE(editor, EditorDriveText, LabelAt, editor->EditorDrivePanel, "", TextStyle::Heading, ui::anchors::Top, {900, 44},
          {0, -30});
  editor->EditorDrivePanel->SetActive(false);
}

}  // namespace

// The work sits in one step because each part needs the ones before: the helpers take the editor
// and its panel, and the orbit camera takes the focus object.
void BuildEditorScene(SceneBuild& b) {
  b.Step([] {
    GameObject* root = GameObject::Create("LevelEditor");
    auto* editor = root->AddComponent<LevelEditor>();
    editor->buildCourse = BuildCourse;
    editor->environment = MakeEnvironment(std::string_view("day"));
    SC_MAKE(editor, EditorCourse, MakeObject, nullptr);
    SC_MAKE(editor, EditorMarks, MakeObject, nullptr);
    SC_MAKE(editor, EditorGhostLine, MakeObject, nullptr);
    SC_MAKE(editor, EditorFocus, MakeObject, nullptr);
    SC_MAKE(editor, EditorCamera, MakeObject, nullptr);
    editor->EditorCamera->tag = "MainCamera";
    editor->EditorCamera->AddComponent<Camera>()->fieldOfView = 55.f;
    auto* orbit = editor->EditorCamera->AddComponent<OrbitCamera>();
    // With a zero offset the camera circles the focus object itself, so moving that object moves
    // the view.
    orbit->target = editor->EditorFocus;
    orbit->targetOffset = {0.f, 0.f, 0.f};
    orbit->yaw = 210.f;
    orbit->pitch = 35.f;
    orbit->distance = 70.f;
    // The limits contain the starting view (pitch 35, distance 70). The upper pitch stops short of
    // 90, where the view would line up with the vertical axis.
    orbit->minPitch = 5.f;
    orbit->maxPitch = 85.f;
    orbit->minDistance = 8.f;
    orbit->maxDistance = 400.f;
    orbit->zoomSpeed = 6.f;

    GameObject* canvas = ui::MakeCanvas("EditorCanvas", 0)->gameObject();
    // Holds the top bar, palette, tools and status, so switching this one object off hides the
    // four together.
    SC_MAKE(editor, EditorPanel, ui::MakeRect, canvas);
    RectOf(editor->EditorPanel)->Stretch();
    BuildTopBar(editor, editor->EditorPanel);
    BuildPalette(editor, editor->EditorPanel);
    BuildTools(editor, editor->EditorPanel);
    BuildStatus(editor, editor->EditorPanel);
    BuildDriveBar(editor, canvas);
    BuildRestore(editor, canvas);
  });
}

}  // namespace sc
