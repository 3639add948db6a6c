#include "editor/editor_model.h"

#include "levelfile/level_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sc {
namespace {

std::string Text(const EditorModel& m) { return WriteLevelFile(m.level()); }

// Written and read back: what the editor makes is a level the game loads.
LevelFile Reread(const EditorModel& m) { return ParseLevelFile(Text(m), "edited.json"); }

glm::vec3 Entry(const LevelPiece& p) { return Ends(p, ToPose(p.placement)).entry.position; }
glm::vec3 Exit(const LevelPiece& p) { return Ends(p, ToPose(p.placement)).exit.position; }

const LevelVolume& Finish(const LevelFile& level) {
  for (const auto& v : level.volumes)
    if (v.tag == "Finish") return v;
  throw std::runtime_error("no Finish");
}

TEST(EditorModel, ANewLevelHasTheSpawnOnAStartPieceAndTheFinishAtItsEnd) {
  EditorModel m;
  LevelFile level = Reread(m);
  ASSERT_EQ(level.pieces.size(), 1u);
  EXPECT_LT(glm::distance(Finish(level).placement.position, Exit(level.pieces[0])), 5.f);
  EXPECT_GT(level.autopilotPath.back().z, Finish(level).placement.position.z);
  EXPECT_TRUE(m.Marks().empty());
}

// Each kind goes on at the free end of the last, with its heading, the finish moves to the new
// end, and the level still reads: no piece overlaps its neighbour or floats.
TEST(EditorModel, EachKindAppendsEndToEndAndMovesTheFinish) {
  for (std::string_view kind : {"box", "ramp", "curve", "loop", "kicker", "slope"}) {
    SCOPED_TRACE(std::string(kind));
    EditorModel m;
    ASSERT_TRUE(m.AppendPiece("curve"));  // a turned end, so headings count
    glm::vec3 end = Exit(m.level().pieces.back());
    ASSERT_TRUE(m.AppendPiece(kind));
    ASSERT_TRUE(m.AppendPiece("box"));
    const auto& pieces = m.level().pieces;
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_LT(glm::distance(Entry(pieces[2]), end), 1e-3f);
    glm::vec3 a = Exit(pieces[2]), b = Entry(pieces[3]);
    EXPECT_LT(glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)), 1e-3f);
    EXPECT_LT(glm::distance(Finish(m.level()).placement.position, Exit(pieces[3])), 5.f);
    EXPECT_EQ(m.selection(), (EditorSelection{EditorSelection::Kind::Piece, 3}));
    EXPECT_TRUE(m.Marks().empty()) << Text(m);
    EXPECT_NO_THROW(Reread(m));
  }
}

TEST(EditorModel, UndoAndRedoAcrossTenStepsGiveTheSameFileByteForByte) {
  EditorModel m;
  std::vector<std::string> texts = {Text(m)};
  auto step = [&](bool done) {
    ASSERT_TRUE(done);
    texts.push_back(Text(m));
  };
  step(m.AppendPiece("box"));
  step(m.AppendPiece("ramp"));
  step(m.AppendPiece("box"));
  step(m.Rotate(EditorModel::kTurnStep));
  step(m.Move({2.f, 0.f, 0.f}));
  step(m.Raise(EditorModel::kRaiseStep));
  step(m.Duplicate());
  step(m.AddVolume("checkpoint"));
  step(m.SetName("Jump Street"));
  step(m.Delete());
  ASSERT_EQ(texts.size(), 11u);
  for (int i = 9; i >= 0; --i) {
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(Text(m), texts[i]) << "undone to step " << i;
  }
  EXPECT_FALSE(m.Undo());
  for (int i = 1; i <= 10; ++i) {
    ASSERT_TRUE(m.Redo());
    EXPECT_EQ(Text(m), texts[i]) << "redone to step " << i;
  }
  EXPECT_FALSE(m.Redo());
}

// A click on the course picks the first piece along the ray from the camera, by its solids
// (a curve by its deck, not by the square around it); the sky picks nothing.
TEST(EditorModel, ARayPicksTheNearestPieceItMeets) {
  EditorModel m;
  ASSERT_TRUE(m.AppendPiece("box"));
  ASSERT_TRUE(m.AppendPiece("curve"));
  ASSERT_TRUE(m.AppendPiece("box"));
  const auto& p = m.level().pieces;
  auto middle = [&](int i) { return (Entry(p[i]) + Exit(p[i])) * 0.5f; };
  const glm::vec3 down(0.f, -1.f, 0.f);
  EXPECT_EQ(m.PieceAt(middle(1) + glm::vec3(0.f, 30.f, 0.f), down), 1);
  EXPECT_EQ(m.PieceAt(middle(3) + glm::vec3(0.f, 30.f, 0.f), down), 3);
  // Along the road from behind the start, just under its surface: the start piece is nearest,
  // though the ray goes on through the next.
  glm::vec3 ahead = glm::normalize(Exit(p[0]) - Entry(p[0]));
  EXPECT_EQ(m.PieceAt(Entry(p[0]) - ahead * 20.f - glm::vec3(0.f, 0.2f, 0.f), ahead), 0);
  // Looking back the other way from past the end, the last piece is nearest; up is the sky.
  glm::vec3 back = glm::normalize(Entry(p[3]) - Exit(p[3]));
  EXPECT_EQ(m.PieceAt(Exit(p[3]) - back * 20.f - glm::vec3(0.f, 0.2f, 0.f), back), 3);
  EXPECT_EQ(m.PieceAt(middle(2) + glm::vec3(0.f, 3.f, 0.f), glm::vec3(0.f, 1.f, 0.f)), -1);
  // The inside of the curve, off its deck.
  glm::vec3 inside = (Entry(p[2]) + Exit(p[2])) * 0.5f;
  EXPECT_EQ(m.PieceAt(inside + glm::vec3(0.f, 30.f, 0.f), down), -1);
}

TEST(EditorModel, ANewActionAfterAnUndoDropsTheRedo) {
  EditorModel m;
  m.AppendPiece("box");
  m.Undo();
  m.AppendPiece("ramp");
  EXPECT_FALSE(m.CanRedo());
  EXPECT_EQ(m.level().pieces.back().kind, "ramp");
}

TEST(EditorModel, APieceOnAnotherOrTouchingNothingIsMarked) {
  EditorModel m;
  m.AppendPiece("box");
  m.AppendPiece("box");
  ASSERT_TRUE(m.Move({0.f, 0.f, -12.f}));  // half onto the piece before it
  auto marks = m.Marks();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].piece, 2);
  EXPECT_EQ(marks[0].other, 1);
  EXPECT_EQ(Describe(marks[0], m.level()), "Piece 3 (box) overlaps piece 2 (box)");

  ASSERT_TRUE(m.Move({60.f, 0.f, 0.f}));  // off on its own
  marks = m.Marks();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].piece, 2);
  EXPECT_EQ(marks[0].other, -1);
  EXPECT_GT(marks[0].at.x, 40.f);
  EXPECT_EQ(Describe(marks[0], m.level()), "Piece 3 (box) touches no other piece");
}

// The shipped levels, laid out by hand, have no piece on another: pieces meeting end to end,
// in bends, loops and climbs, are not taken for overlaps. (Some have islands between gaps that
// moving platforms bridge: those are rightly marked as floating.)
TEST(EditorModel, NoPieceOfTheShippedLevelsIsMarkedAsOverlapping) {
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SC_CONTENT_DIR) / "levels")) {
    EditorModel m(ReadLevelFile(entry.path()));
    for (const PieceMark& mark : m.Marks())
      if (mark.other >= 0)
        ADD_FAILURE() << entry.path().filename().string() << ": piece " << mark.piece << " overlaps " << mark.other;
  }
}

TEST(EditorModel, WhatItRefusesLeavesTheLevelAsItWas) {
  EditorModel m;
  std::string before = Text(m);
  EXPECT_FALSE(m.Delete());  // the only piece
  EXPECT_FALSE(m.AppendPiece("seesaw"));
  EXPECT_FALSE(m.SetTheme("noon"));
  EXPECT_FALSE(m.SetTime(0));
  EXPECT_FALSE(m.SetName("   "));
  ASSERT_TRUE(m.Select({EditorSelection::Kind::Spawn, 0}));
  EXPECT_FALSE(m.Delete());
  EXPECT_FALSE(m.Duplicate());
  EXPECT_FALSE(m.Select({EditorSelection::Kind::Prop, 0}));
  EXPECT_EQ(Text(m), before);
  EXPECT_FALSE(m.CanUndo());
}

TEST(EditorModel, SnapPutsAPieceBackOnTheNearestFreeEnd) {
  EditorModel m;
  m.AppendPiece("box");
  m.AppendPiece("curve");
  glm::vec3 end = Exit(m.level().pieces[1]);
  m.Move({2.f, 0.5f, -3.f});
  m.Rotate(30.f);
  ASSERT_TRUE(m.Snap());
  EXPECT_LT(glm::distance(Entry(m.level().pieces[2]), end), 1e-3f);
  EXPECT_TRUE(m.Marks().empty());
}

TEST(EditorModel, PropsAndVolumesGoOnTheSelectedPieceAndRead) {
  EditorModel m;
  m.AppendPiece("box");
  for (auto kind : EditorModel::PropKinds()) EXPECT_TRUE(m.AddProp(kind)) << kind;
  for (auto tag : EditorModel::VolumeTags()) EXPECT_TRUE(m.AddVolume(tag)) << tag;
  EXPECT_FALSE(m.AddProp("fireworks"));  // one a level
  LevelFile level = Reread(m);
  EXPECT_EQ(level.props.size(), EditorModel::PropKinds().size());
  EXPECT_EQ(level.volumes.size(), 1 + EditorModel::VolumeTags().size());
}

}  // namespace
}  // namespace sc
