#pragma once
// The level being edited and every action on it, each undoable. Pieces chain end to end: a
// piece appended goes at the selected piece's free end with its heading, the finish moves to
// the new end, and the autopilot's path follows the chain's centre line, so a level built here
// is checked as it is drawn. Pieces that overlap or touch nothing are marked.
#include "levelfile/level_file.h"

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace sc {

// What tools act on: a piece, a volume, a prop or the spawn point, by index where it has one.
struct EditorSelection {
  enum class Kind { Piece, Volume, Prop, Spawn };
  Kind kind = Kind::Piece;
  int index = 0;
  bool operator==(const EditorSelection&) const = default;
};

// A piece that overlaps another (`other` is its index) or floats, touching no other piece
// (`other` is -1), with a point to put the marker at.
struct PieceMark {
  int piece = 0;
  int other = -1;
  glm::vec3 at{0.f};
  bool operator==(const PieceMark&) const = default;
};

class EditorModel {
 public:
  static constexpr float kGrid = 1.f;         // m, a move
  static constexpr float kRaiseStep = 0.5f;   // m
  static constexpr float kTurnStep = 15.f;    // degrees
  static constexpr float kSnapReach = 6.f;    // m from a free end that a snap reaches
  static constexpr size_t kMostUndo = 500;

  // A new level: a start piece with the spawn on it and the finish at its end.
  static LevelFile NewLevel();
  // The pieces' kinds and the props' and volumes' that the palette offers.
  static const std::vector<std::string_view>& PropKinds();
  static const std::vector<std::string_view>& VolumeTags();

  explicit EditorModel(LevelFile level = NewLevel());

  const LevelFile& level() const { return level_; }
  const EditorSelection& selection() const { return selection_; }
  bool Select(EditorSelection s);  // false when there is no such thing
  // Bumped on every change of the level, undo and redo included.
  unsigned revision() const { return revision_; }

  // One piece of `kind` with its defaults at the free end of the selected piece (the last
  // piece when no piece is selected), selected; the finish moves to its end.
  bool AppendPiece(std::string_view kind);
  // A prop or volume of `kind` at the selected piece's free end, selected.
  bool AddProp(std::string_view kind);
  bool AddVolume(std::string_view tag);
  bool Move(glm::vec3 by);       // in the world, metres
  bool Rotate(float degrees);    // about the vertical, + turns right
  bool Raise(float metres);
  bool Snap();                   // the selected piece's entry onto the nearest free end
  bool Duplicate();              // a copy at the original's free end
  bool Delete();                 // the Finish and the spawn stay
  bool SetName(std::string name);
  bool SetTheme(std::string theme);
  bool SetTime(int seconds);

  bool Undo();
  bool Redo();
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }

  std::vector<PieceMark> Marks() const;
  // The piece a ray from `origin` along `direction` meets first, or -1: what a click on the
  // course picks.
  int PieceAt(glm::vec3 origin, glm::vec3 direction) const;

  // Where a selected thing is, for the camera and the test drive.
  Pose SelectionPose() const;

 private:
  struct State {
    LevelFile level;
    EditorSelection selection;
  };
  void Begin();   // before a change: the state to undo to
  void Changed(); // after a change of the pieces: the finish and path follow
  int ChainEnd() const;  // the piece whose free end new pieces go to
  Pose FreeEnd(int piece) const;
  void FollowChain();

  LevelFile level_;
  EditorSelection selection_;
  std::vector<State> undo_, redo_;
  unsigned revision_ = 0;
};

// What a mark means, for the player: "Piece 3 (box) overlaps piece 2 (ramp)".
std::string Describe(const PieceMark& mark, const LevelFile& level);

// The piece's driven surface from its entry to its exit, as poses along it: a loop gives its
// entry, its top and its exit, as the autopilot wants them.
std::vector<Pose> CentreLine(const LevelPiece& piece);
// The autopilot's course over the chain of pieces from the spawn to the last piece's end.
void DerivePath(const LevelFile& level, std::vector<glm::vec3>& path, std::vector<float>& speeds);

}  // namespace sc
