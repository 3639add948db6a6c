/*
 * Holds a level being edited, with its selection and its undo and redo history. An edit that
 * changes the course first refuses what it cannot do, then saves a snapshot with Begin, changes
 * the level and calls Changed, which moves the Finish to the end of the road and derives the
 * autopilot's path again. The order of the pieces in the list is the order they are driven in, and
 * appending, snapping and duplicating join a piece's entry to another's exit. Overlap marks and
 * picking work on oriented boxes built from the pieces, not on their meshes.
 */
#include "editor/editor_model.h"

#include "art/theme.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <limits>
#include <array>
#include <cmath>
#include <optional>

namespace sc {
namespace {

constexpr float kFinishBack = 4.f;     // m the Finish stands short of the road's end
constexpr float kStopShort = 3.f;     // m the autopilot stops short of the road's end
constexpr float kCruise = 80.f;        // km/h on straights, ramps and kickers
constexpr float kMarkTolerance = 0.3f; // m: pieces meeting end to end touch; this much more overlaps
constexpr glm::vec3 kUp(0.f, 1.f, 0.f);

// Degrees from +Z towards +X, with pitch and roll dropped: a forward of (1, 0, 0) gives 90.
float YawOf(const glm::quat& q) {
  glm::vec3 f = q * glm::vec3(0.f, 0.f, 1.f);
  return glm::degrees(std::atan2(f.x, f.z));
}

// The way back from YawOf, as a level unit vector: 90 degrees gives (1, 0, 0).
glm::vec3 Heading(float yaw) { return {std::sin(glm::radians(yaw)), 0.f, std::cos(glm::radians(yaw))}; }

// Eased from 0 to 1 as road rises: level at both ends, steepest (1.5) in the middle.
float Ease(float t) { return t * t * (3.f - 2.f * t); }

float RoadWidth(const LevelPiece& p) { return IsRoad(p.kind) ? p.width : p.size.x; }

// Markings and cylinders are no part of the road: the path, the chain's end and snapping pass over
// them.
bool CarriesRoad(const LevelPiece& p) { return p.kind != "plane" && p.kind != "cylinder"; }

// The defaults of a piece of each kind: a road 12 m wide, with kerbs.
LevelPiece DefaultPiece(std::string_view kind) {
  LevelPiece p;
  p.kind = std::string(kind);
  if (kind == "box") p.size = {12.f, 1.f, 20.f};
  else if (kind == "ramp") p.size = {12.f, 1.5f, 10.f};
  else if (kind == "cylinder") p.size = {3.f, 2.f, 3.f};
  else if (kind == "plane") p.size = {10.f, 0.f, 1.5f}, p.pattern = "checker";
  else if (kind == "curve") p.radius = 30.f, p.angle = 90.f, p.width = 12.f;
  else if (kind == "loop") p.radius = 10.f, p.width = 10.f;
  else if (kind == "kicker") p.radius = 12.f, p.angle = 20.f, p.width = 12.f;
  else if (kind == "slope") p.length = 30.f, p.width = 12.f, p.rise = 4.f;
  if (kind == "box" || kind == "curve" || kind == "slope") p.kerbs = {"left", "right"};
  if (kind == "loop") p.rails = {"left", "right"};
  return p;
}

// `p` turned to `yaw` and moved so that its entry lies at `at`.
void PlaceEntryAt(LevelPiece& p, glm::vec3 at, float yaw) {
  // With an identity pose the entry comes out in the piece's own frame. Turned to the new yaw and
  // taken from `at`, it gives the position that puts the entry there. The old pitch and roll are
  // discarded.
  glm::vec3 entry = Ends(p, Pose{}).entry.position;
  p.placement.rotation = {yaw, 0.f, 0.f};
  p.placement.position = at - Rotation(p.placement.rotation) * entry;
  if (p.kind == "plane") p.placement.position.y += 0.01f;  // a marking lies just above the road
}

// An oriented box: its centre, axes and half sides.
struct Obb {
  glm::vec3 centre;
  // The columns are unit vectors at right angles, so the transpose undoes the turn; RayHit relies
  // on that.
  glm::mat3 axes;
  glm::vec3 half;
};

// A negative `by` shrinks the box. The floor of 1 cm keeps a thin one, such as a marking, from
// turning inside out.
Obb Grown(Obb b, float by) {
  b.half = glm::max(b.half + by, glm::vec3(0.01f));
  return b;
}

// Separating axes: two boxes are apart exactly when their shadows on one of 15 directions are,
// namely the three axes of both and the nine cross products of their edges.
bool Intersect(const Obb& a, const Obb& b) {
  glm::vec3 d = b.centre - a.centre;
  std::array<glm::vec3, 15> axes;
  int n = 0;
  for (int i = 0; i < 3; ++i) axes[n++] = a.axes[i];
  for (int i = 0; i < 3; ++i) axes[n++] = b.axes[i];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) axes[n++] = glm::cross(a.axes[i], b.axes[k]);
  for (const glm::vec3& axis : axes) {
    // Parallel edges have a cross product near zero, which gives no direction to test along.
    if (glm::dot(axis, axis) < 1e-8f) continue;
    float ra = 0.f, rb = 0.f;
    for (int i = 0; i < 3; ++i) {
      ra += a.half[i] * std::abs(glm::dot(a.axes[i], axis));
      rb += b.half[i] * std::abs(glm::dot(b.axes[i], axis));
    }
    // The axis needs no unit length, as both sides grow with it alike. Boxes that just touch count
    // as meeting.
    if (std::abs(glm::dot(d, axis)) > ra + rb) return false;
  }
  return true;
}

// A deck 1 m deep under the road from `from` to `to`, `trim` shorter at each end: a chord of a
// bend would otherwise poke its outer corners into the next piece.
std::optional<Obb> Deck(glm::vec3 from, glm::vec3 to, float width, float trim) {
  glm::vec3 d = to - from;
  float length = glm::length(d);
  // Too short a stretch has no usable direction, and dividing by its length would spoil the axes.
  if (length < 0.01f) return std::nullopt;
  glm::vec3 forward = d / length;
  glm::vec3 right = glm::cross(kUp, forward);
  if (glm::length(right) < 1e-3f) right = {1.f, 0.f, 0.f};  // straight up a loop's side
  right = glm::normalize(right);
  glm::vec3 up = glm::cross(forward, right);
  // The centre lies half a thickness below the line, so the top face is the road's surface.
  return Obb{(from + to) * 0.5f - up * (kDeckThickness * 0.5f), glm::mat3(right, up, forward),
             {width * 0.5f, kDeckThickness * 0.5f, std::max(0.01f, length * 0.5f - trim)}};
}

// The solid a piece takes, as boxes: its own box, or its road's deck in stretches.
std::vector<Obb> Solids(const LevelPiece& p) {
  Pose pose = ToPose(p.placement);
  glm::mat3 turn = glm::mat3_cast(pose.rotation);
  if (p.kind == "loop") {
    // One box covers the whole loop, its hollow middle too: from the entry's left edge to the
    // exit's right edge, and up to 2.75 radii, which is 27.5 m at a radius of 10.
    glm::vec3 exit = Ends(p, Pose{}).exit.position;
    glm::vec3 lo(-p.width * 0.5f, -kDeckThickness, 0.f), hi(exit.x + p.width * 0.5f, 2.75f * p.radius, exit.z);
    return {{pose.position + turn * ((lo + hi) * 0.5f), turn, (hi - lo) * 0.5f}};
  }
  if (IsRoad(p.kind)) {
    std::vector<Obb> out;
    auto line = CentreLine(p);
    float turn = p.kind == "curve" ? glm::radians(std::abs(p.angle)) / static_cast<float>(line.size() - 1) : 0.f;
    // Half the width times the tangent of half the turn between stretches. A 90 degree curve has
    // nine stretches of 10 degrees, so at 12 m wide each end loses 6 * tan(5) = 0.52 m. Straight
    // pieces turn by 0 and lose nothing.
    float trim = p.width * 0.5f * std::tan(turn * 0.5f);
    for (size_t i = 1; i < line.size(); ++i)
      if (auto deck = Deck(line[i - 1].position, line[i].position, p.width, trim)) out.push_back(*deck);
    return out;
  }
  glm::vec3 half = glm::max(p.size * 0.5f, glm::vec3(0.01f));
  // The placement is the middle of the base, so the centre lies half the height above it.
  // NewLevel's first box, 1 m high at y = -1, thus has its top at y = 0, where the spawn is.
  return {{pose.position + turn * glm::vec3(0.f, p.size.y * 0.5f, 0.f), turn, half}};
}

// How far along the ray it enters the box, or a negative number when it misses.
float RayHit(const Obb& b, glm::vec3 origin, glm::vec3 direction) {
  // In the box's own frame its faces lie at plus and minus `half` on the three axes, and the ray
  // is cut against one pair at a time.
  glm::vec3 o = glm::transpose(b.axes) * (origin - b.centre), d = glm::transpose(b.axes) * direction;
  // Starting at 0 makes a ray from inside the box hit at 0 and a box behind the origin miss.
  float near = 0.f, far = std::numeric_limits<float>::max();
  for (int i = 0; i < 3; ++i) {
    // A ray along the faces cannot be divided by; it hits if it runs between them, which the other
    // axes then decide.
    if (std::abs(d[i]) < 1e-8f) {
      if (std::abs(o[i]) > b.half[i]) return -1.f;
      continue;
    }
    float t0 = (-b.half[i] - o[i]) / d[i], t1 = (b.half[i] - o[i]) / d[i];
    near = std::max(near, std::min(t0, t1));
    far = std::min(far, std::max(t0, t1));
    if (near > far) return -1.f;
  }
  return near;
}

// `grow` goes to both boxes and so counts twice: facing sides at -0.3 must sink more than 0.6 m
// into each other to meet, and at 0.3 they meet across a gap of up to 0.6 m. `at` is written only
// on a hit.
bool AnyMeet(const std::vector<Obb>& a, const std::vector<Obb>& b, float grow, glm::vec3& at) {
  for (const Obb& x : a)
    for (const Obb& y : b)
      if (Intersect(Grown(x, grow), Grown(y, grow))) {
        at = (x.centre + y.centre) * 0.5f;
        return true;
      }
  return false;
}

// The cruising speed on a piece, km/h: a curve as fast as its grip allows, a loop fast enough
// for the weakest car to go round (docs/levels.md).
float SpeedOn(const LevelPiece& p) {
  // The speed goes with the root of the radius, and 3.6 turns m/s into km/h: a flat 30 m curve
  // gives 3.6 * sqrt(176.6), about 48. Banking raises it, within 40 to 80.
  if (p.kind == "curve") return std::clamp(3.6f * std::sqrt(0.6f * 9.81f * p.radius) * (1.f + p.bank / 90.f), 40.f, kCruise);
  // Not held to the cruising speed: a 10 m loop asks for 110, a 12 m one for 121.
  if (p.kind == "loop") return 110.f + (p.radius - 10.f) * 5.5f;
  return kCruise;
}

}  // namespace

// The poses run from the entry to the exit, both included, so there are at least two and callers
// may take pairs.
std::vector<Pose> CentreLine(const LevelPiece& p) {
  Pose placement = ToPose(p.placement);
  PieceEnds ends = Ends(p, placement);
  if (p.kind == "loop") {
    // Taken in the loop's own frame, because the top point is set halfway along that frame's z
    // before it is turned into the world.
    glm::vec3 exit = Ends(p, Pose{}).exit.position;
    glm::vec3 top = placement.position + placement.rotation * glm::vec3(0.f, 2.65f * p.radius, exit.z * 0.5f);
    return {ends.entry, {top, ends.entry.rotation}, ends.exit};
  }
  // A curve gets a step for each 10 degrees begun, and at least two: 90 degrees gives 9, 95 gives
  // 10, 5 gives 2. Kickers and slopes get 4; the rest run straight from entry to exit.
  int steps = p.kind == "curve" ? std::max(2, static_cast<int>(std::ceil(std::abs(p.angle) / 10.f)))
              : p.kind == "kicker" || p.kind == "slope" ? 4
                                                        : 1;
  std::vector<Pose> line = {ends.entry};
  for (int k = 1; k < steps; ++k) {
    float t = static_cast<float>(k) / steps;
    // A point along the way is the exit of a shortened copy: a third of a 90 degree curve ends
    // where a 30 degree curve does. The copy's rise is set to 0 because a shortened piece would
    // climb its whole rise too early; the eased share is added below.
    LevelPiece part = p;
    if (p.kind == "curve") part.angle = p.angle * t, part.rise = 0.f;
    else if (p.kind == "kicker") part.angle = p.angle * t;
    else part.length = p.length * t, part.rise = 0.f;
    Pose at = Ends(part, placement).exit;
    // A slope that rises 4 m stands at 0.625 m after a quarter of its length and at 2 m halfway.
    if (p.kind != "kicker") at.position += placement.rotation * kUp * (p.rise * Ease(t));
    line.push_back(at);
  }
  line.push_back(ends.exit);
  return line;
}

// Both lists are rebuilt from nothing and grow together, so `speeds[i]` belongs to `path[i]`.
void DerivePath(const LevelFile& level, std::vector<glm::vec3>& path, std::vector<float>& speeds) {
  path = {level.SpawnPoint.position};
  speeds = {kCruise};
  glm::vec3 start = level.SpawnPoint.position, ahead = Heading(level.SpawnPoint.yaw);
  bool started = false;
  for (const LevelPiece& p : level.pieces) {
    if (!CarriesRoad(p)) continue;
    // Reaches back over the last two points, or the one there is, and raises them but does not
    // lower them: ahead of a 10 m loop 80 becomes 110, while 121 left by a larger loop stays.
    if (p.kind == "loop") {
      // The run-up to a loop is taken at the loop's speed.
      for (size_t i = speeds.size() >= 2 ? speeds.size() - 2 : 0; i < speeds.size(); ++i)
        speeds[i] = std::max(speeds[i], SpeedOn(p));
    }
    for (const Pose& at : CentreLine(p)) {
      // The spawn stands on the first piece: what lies behind it is not driven.
      if (!started && glm::dot(at.position - start, ahead) < 1.f) continue;
      // The test against the spawn ends with the first point kept, so a road that bends back past
      // the spawn is still followed.
      started = true;
      // Joined pieces share a point, the exit of one and the entry of the next; it is kept once,
      // with the earlier piece's speed.
      if (glm::distance(at.position, path.back()) < 1.f) continue;
      path.push_back(at.position);
      speeds.push_back(SpeedOn(p));
    }
  }
  // With no road ahead of the spawn a point 10 m on is made up, so the path has two points at
  // least and FollowChain can shift the last without moving the start.
  if (path.size() < 2) path.push_back(start + ahead * 10.f), speeds.push_back(0.f);
  // The last point is where the car stops.
  speeds.back() = 0.f;
}

LevelFile EditorModel::NewLevel() {
  LevelFile level;
  level.name = "My level";
  level.theme = "day";
  level.LevelReward = 0;
  level.LevelTime = 30;
  LevelPiece start = DefaultPiece("box");
  start.size = {14.f, 1.f, 30.f};
  start.kerbs = {"left", "right", "back"};
  start.placement.position = {0.f, -1.f, 5.f};
  level.pieces.push_back(start);
  level.SpawnPoint = {{0.f, 0.f, -4.f}, 0.f};
  // Its placement is left blank for FollowChain, which also replaces the width of 16 by the road's
  // 14 + 4 = 18.
  level.volumes.push_back({"Finish", {}, {16.f, 6.f, 3.f}});
  EditorModel model(level);
  model.FollowChain();
  return model.level_;
}

const std::vector<std::string_view>& EditorModel::PropKinds() { return kPropKinds; }

// The Finish is not on offer: NewLevel makes it and FollowChain places it.
const std::vector<std::string_view>& EditorModel::VolumeTags() {
  static const std::vector<std::string_view> tags = {"checkpoint", "Hurdle", "Respawner"};
  return tags;
}

// Expects a level with at least one piece, as the last one becomes the selection. Nothing is
// derived here, so a level keeps its own Finish and path until the first edit that calls Changed.
EditorModel::EditorModel(LevelFile level) : level_(std::move(level)) {
  selection_ = {EditorSelection::Kind::Piece, static_cast<int>(level_.pieces.size()) - 1};
}

// The edits index the level by the selection without checking, so a bad index is refused here and
// the old selection stays. The spawn is a single thing, hence index 0 whatever was given.
bool EditorModel::Select(EditorSelection s) {
  using K = EditorSelection::Kind;
  size_t count = s.kind == K::Piece ? level_.pieces.size() : s.kind == K::Volume ? level_.volumes.size()
                 : s.kind == K::Prop                    ? level_.props.size()
                                                        : 1;
  if (s.kind == K::Spawn) s.index = 0;
  if (s.index < 0 || static_cast<size_t>(s.index) >= count) return false;
  selection_ = s;
  return true;
}

// Call it after the last reason to refuse and before the first change: it copies the whole level
// and drops what could be redone, which a refused edit must not do. The oldest snapshot goes once
// there are more than kMostUndo.
void EditorModel::Begin() {
  undo_.push_back({level_, selection_});
  if (undo_.size() > kMostUndo) undo_.erase(undo_.begin());
  redo_.clear();
}

// For edits that can move something. The name, theme and time leave the course as it is and just
// raise the revision.
void EditorModel::Changed() {
  FollowChain();
  ++revision_;
}

// Last in the list, not farthest along. A level of nothing but markings and cylinders falls back
// to its last piece, so there is an index as long as there is a piece.
int EditorModel::ChainEnd() const {
  for (int i = static_cast<int>(level_.pieces.size()) - 1; i >= 0; --i)
    if (CarriesRoad(level_.pieces[i])) return i;
  return static_cast<int>(level_.pieces.size()) - 1;
}

// Where the road goes on from `piece`: its exit, level, with its heading.
Pose EditorModel::FreeEnd(int piece) const {
  const LevelPiece& p = level_.pieces[piece];
  Pose exit = Ends(p, ToPose(p.placement)).exit;
  return {exit.position, Rotation({YawOf(exit.rotation), 0.f, 0.f})};
}

// The finish stands at the end of the chain and the autopilot drives the chain's centre line.
void EditorModel::FollowChain() {
  int end = ChainEnd();
  Pose free = FreeEnd(end);
  float yaw = YawOf(free.rotation);
  // The Finish stands 4 m before the road's end and the path's last point is drawn back 3 m, so
  // the car stops 1 m past the middle of the Finish.
  glm::vec3 at = free.position - Heading(yaw) * kFinishBack;
  for (LevelVolume& v : level_.volumes)
    if (v.tag == "Finish") {
      // Whatever an edit did to the Finish's place, turn and width is overwritten here.
      v.placement = {at, {yaw, 0.f, 0.f}};
      v.size.x = RoadWidth(level_.pieces[end]) + 4.f;
    }
  level_.FinishPoint = {at, yaw};
  DerivePath(level_, level_.autopilotPath, level_.autopilotSpeeds);
  // The car stops past the Finish, short of the road's end.
  level_.autopilotPath.back() -= Heading(yaw) * kStopShort;
}

bool EditorModel::AppendPiece(std::string_view kind) {
  if (std::find(kPieceKinds.begin(), kPieceKinds.end(), kind) == kPieceKinds.end()) return false;
  int from = selection_.kind == EditorSelection::Kind::Piece ? selection_.index : ChainEnd();
  Pose free = FreeEnd(from);
  LevelPiece p = DefaultPiece(kind);
  PlaceEntryAt(p, free.position, YawOf(free.rotation));
  Begin();
  // Inserted right behind the piece it joins, to keep list order and driving order the same. It
  // becomes the selection, so repeated calls build the road onwards. Pieces further down the list
  // stay where they are.
  level_.pieces.insert(level_.pieces.begin() + from + 1, p);
  selection_ = {EditorSelection::Kind::Piece, from + 1};
  Changed();
  return true;
}

// The middle of the selected piece's road, with its heading, and its width.
static Pose Middle(const LevelFile& level, int piece, float& width) {
  const LevelPiece& p = level.pieces[piece];
  width = RoadWidth(p);
  auto line = CentreLine(p);
  // An even number of points gives the two in the middle and an odd number the same one twice: a
  // box's two ends average to its centre, and a slope's five points give the third.
  Pose a = line[(line.size() - 1) / 2], b = line[line.size() / 2];
  return {(a.position + b.position) * 0.5f, Rotation({YawOf(a.rotation), 0.f, 0.f})};
}

bool EditorModel::AddProp(std::string_view kind) {
  if (std::find(kPropKinds.begin(), kPropKinds.end(), kind) == kPropKinds.end()) return false;
  // A level takes one fireworks prop; Duplicate keeps to this too.
  if (kind == "fireworks" &&
      std::any_of(level_.props.begin(), level_.props.end(), [](const LevelProp& p) { return p.kind == "fireworks"; }))
    return false;
  int piece = selection_.kind == EditorSelection::Kind::Piece ? selection_.index : ChainEnd();
  float width = 0.f;
  Pose mid = Middle(level_, piece, width);
  float yaw = YawOf(mid.rotation);
  glm::vec3 forward = Heading(yaw), right = glm::cross(kUp, forward);
  LevelProp p;
  p.kind = std::string(kind);
  p.placement = {mid.position, {yaw, 0.f, 0.f}};
  if (kind == "obstacle") {
    p.size = {1.6f, 1.6f, 1.6f};
    // A quarter of the width to the right, 3 m on a 12 m road, which leaves the left side open.
    p.placement.position += right * (width * 0.25f);
  } else if (kind == "animated") {
    p.look = "hammer";
    p.size = {3.f, 7.f, 1.2f};
    p.placement.position += kUp * 8.f;
  } else if (kind == "cutscene") {
    p.size = {width, 6.f, 2.f};
    // Camera and target are world positions, so Move and Duplicate have to shift them along with
    // the prop.
    p.camera = PropCamera{mid.position + right * 14.f + kUp * 4.f + forward * 12.f,
                          mid.position + kUp * 2.f + forward * 10.f, std::nullopt};
  } else {
    // Other kinds, fireworks among them, take the place of the Finish.
    for (const LevelVolume& v : level_.volumes)
      if (v.tag == "Finish") p.placement = v.placement;
  }
  Begin();
  level_.props.push_back(p);
  selection_ = {EditorSelection::Kind::Prop, static_cast<int>(level_.props.size()) - 1};
  Changed();
  return true;
}

bool EditorModel::AddVolume(std::string_view tag) {
  const auto& tags = VolumeTags();
  if (std::find(tags.begin(), tags.end(), tag) == tags.end()) return false;
  int piece = selection_.kind == EditorSelection::Kind::Piece ? selection_.index : ChainEnd();
  float width = 0.f;
  Pose mid = Middle(level_, piece, width);
  float yaw = YawOf(mid.rotation);
  LevelVolume v{std::string(tag), {mid.position, {yaw, 0.f, 0.f}}, {width + 2.f, 5.f, 2.f}};
  if (tag == "Hurdle") {
    // On a 12 m road it is 4.8 m wide and its middle 3.6 m to the left, so it reaches from the
    // left edge to 1.2 m short of the centre and leaves 7.2 m free.
    v.size = {width * 0.4f, 1.5f, 1.5f};
    v.placement.position -= glm::cross(kUp, Heading(yaw)) * (width * 0.3f);  // one side: the road goes round it
  } else if (tag == "Respawner") {
    v.size = {width, 2.f, 10.f};
    v.placement.position.y -= 4.f;
  }
  Begin();
  level_.volumes.push_back(v);
  selection_ = {EditorSelection::Kind::Volume, static_cast<int>(level_.volumes.size()) - 1};
  Changed();
  return true;
}

bool EditorModel::Move(glm::vec3 by) {
  Begin();
  switch (selection_.kind) {
    case EditorSelection::Kind::Piece: level_.pieces[selection_.index].placement.position += by; break;
    case EditorSelection::Kind::Volume: level_.volumes[selection_.index].placement.position += by; break;
    case EditorSelection::Kind::Prop: {
      LevelProp& p = level_.props[selection_.index];
      p.placement.position += by;
      if (p.camera) p.camera->position += by, p.camera->lookAt += by;
      if (p.zone) p.zone->placement.position += by;
      break;
    }
    // The path begins at the spawn, so this too changes what Changed derives.
    case EditorSelection::Kind::Spawn: level_.SpawnPoint.position += by; break;
  }
  Changed();
  return true;
}

bool EditorModel::Rotate(float degrees) {
  Begin();
  // Keeps the yaw within -180 to 180, so repeated turns do not pile up: 170 + 30 becomes -160.
  auto turn = [&](float& yaw) { yaw = std::remainder(yaw + degrees, 360.f); };
  switch (selection_.kind) {
    case EditorSelection::Kind::Piece: turn(level_.pieces[selection_.index].placement.rotation.x); break;
    case EditorSelection::Kind::Volume: turn(level_.volumes[selection_.index].placement.rotation.x); break;
    case EditorSelection::Kind::Prop: turn(level_.props[selection_.index].placement.rotation.x); break;
    case EditorSelection::Kind::Spawn: turn(level_.SpawnPoint.yaw); break;
  }
  Changed();
  return true;
}

bool EditorModel::Raise(float metres) { return Move({0.f, metres, 0.f}); }

bool EditorModel::Snap() {
  if (selection_.kind != EditorSelection::Kind::Piece) return false;
  // A copy, so that nothing has changed when no free end is in reach.
  LevelPiece p = level_.pieces[selection_.index];
  glm::vec3 entry = Ends(p, ToPose(p.placement)).entry.position;
  int best = -1;
  float nearest = kSnapReach;
  for (int i = 0; i < static_cast<int>(level_.pieces.size()); ++i) {
    if (i == selection_.index || !CarriesRoad(level_.pieces[i])) continue;
    float d = glm::distance(FreeEnd(i).position, entry);
    // An end at exactly kSnapReach counts, and of two equally near the later piece wins.
    if (d <= nearest) nearest = d, best = i;
  }
  if (best < 0) return false;
  Pose free = FreeEnd(best);
  PlaceEntryAt(p, free.position, YawOf(free.rotation));
  Begin();
  level_.pieces[selection_.index] = p;
  Changed();
  return true;
}

bool EditorModel::Duplicate() {
  // There is one spawn and one Finish, so neither can be doubled.
  if (selection_.kind == EditorSelection::Kind::Spawn) return false;
  if (selection_.kind == EditorSelection::Kind::Volume && level_.volumes[selection_.index].tag == "Finish") return false;
  if (selection_.kind == EditorSelection::Kind::Prop && level_.props[selection_.index].kind == "fireworks") return false;
  Begin();
  if (selection_.kind == EditorSelection::Kind::Piece) {
    LevelPiece p = level_.pieces[selection_.index];
    Pose free = FreeEnd(selection_.index);
    // The copy joins the exit of its original, just as an appended piece does.
    PlaceEntryAt(p, free.position, YawOf(free.rotation));
    level_.pieces.insert(level_.pieces.begin() + selection_.index + 1, p);
    ++selection_.index;
  } else if (selection_.kind == EditorSelection::Kind::Volume) {
    LevelVolume v = level_.volumes[selection_.index];
    // Set 10 m further along its own heading, clear of the original.
    v.placement.position += Heading(v.placement.rotation.x) * 10.f;
    level_.volumes.push_back(v);
    selection_.index = static_cast<int>(level_.volumes.size()) - 1;
  } else {
    LevelProp p = level_.props[selection_.index];
    glm::vec3 by = Heading(p.placement.rotation.x) * 10.f;
    p.placement.position += by;
    if (p.camera) p.camera->position += by, p.camera->lookAt += by;
    if (p.zone) p.zone->placement.position += by;
    level_.props.push_back(p);
    selection_.index = static_cast<int>(level_.props.size()) - 1;
  }
  Changed();
  return true;
}

bool EditorModel::Delete() {
  switch (selection_.kind) {
    case EditorSelection::Kind::Piece:
      if (level_.pieces.size() < 2) return false;  // a level needs a piece
      Begin();
      level_.pieces.erase(level_.pieces.begin() + selection_.index);
      // The piece before takes over the selection, or the new first one when the first was
      // deleted, so the index stays valid.
      selection_.index = std::max(0, selection_.index - 1);
      break;
    case EditorSelection::Kind::Volume:
      if (level_.volumes[selection_.index].tag == "Finish") return false;
      Begin();
      level_.volumes.erase(level_.volumes.begin() + selection_.index);
      selection_ = {EditorSelection::Kind::Piece, ChainEnd()};
      break;
    case EditorSelection::Kind::Prop:
      Begin();
      level_.props.erase(level_.props.begin() + selection_.index);
      selection_ = {EditorSelection::Kind::Piece, ChainEnd()};
      break;
    case EditorSelection::Kind::Spawn: return false;
  }
  Changed();
  return true;
}

bool EditorModel::SetName(std::string name) {
  // A name of spaces ends up empty: the search finds nothing and the erase runs to the end. The
  // next line relies on npos + 1 being 0 for the same case.
  name.erase(0, name.find_first_not_of(' '));
  name.erase(name.find_last_not_of(' ') + 1);
  // Characters, not bytes: a name in any script gets the same room.
  auto characters = std::count_if(name.begin(), name.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; });
  // The count above skips UTF-8 continuation bytes, so a two-byte letter counts once. A refused or
  // unchanged name leaves no step to undo.
  if (name.empty() || characters > 60 || name == level_.name) return false;
  Begin();
  level_.name = std::move(name);
  ++revision_;
  return true;
}

bool EditorModel::SetTheme(std::string theme) {
  std::vector<std::string> themes = ThemeNames();
  if (theme == level_.theme || std::find(themes.begin(), themes.end(), theme) == themes.end()) return false;
  Begin();
  level_.theme = std::move(theme);
  ++revision_;
  return true;
}

bool EditorModel::SetTime(int seconds) {
  if (seconds < 1 || seconds > 3600 || seconds == level_.LevelTime) return false;
  Begin();
  level_.LevelTime = seconds;
  ++revision_;
  return true;
}

bool EditorModel::Undo() {
  if (undo_.empty()) return false;
  // The present state goes to the other list, so Redo can bring it back. Snapshots carry their own
  // Finish and path, and nothing needs deriving again.
  redo_.push_back({std::move(level_), selection_});
  level_ = std::move(undo_.back().level);
  selection_ = undo_.back().selection;
  undo_.pop_back();
  ++revision_;
  return true;
}

bool EditorModel::Redo() {
  if (redo_.empty()) return false;
  undo_.push_back({std::move(level_), selection_});
  level_ = std::move(redo_.back().level);
  selection_ = redo_.back().selection;
  redo_.pop_back();
  ++revision_;
  return true;
}

std::vector<PieceMark> EditorModel::Marks() const {
  std::vector<std::vector<Obb>> solids;
  for (const LevelPiece& p : level_.pieces) solids.push_back(Solids(p));
  std::vector<PieceMark> marks;
  const int n = static_cast<int>(level_.pieces.size());
  for (int j = 0; j < n; ++j) {
    bool touches = false;
    for (int i = 0; i < n; ++i) {
      if (i == j) continue;
      glm::vec3 at;
      // A marking lies on what it marks.
      bool marking = level_.pieces[i].kind == "plane" || level_.pieces[j].kind == "plane";
      // Taking `i < j` marks an overlapping pair once, on the later piece: the third over the
      // first gives {2, 0}.
      if (i < j && !marking && AnyMeet(solids[i], solids[j], -kMarkTolerance, at)) marks.push_back({j, i, at});
      // Touching is asked of the other pieces on both sides of the list, markings included, until
      // one is found.
      touches = touches || AnyMeet(solids[i], solids[j], kMarkTolerance, at);
    }
    // A lone piece has nothing to touch and gets no mark. Where no stretch was long enough for a
    // box, the placement serves as the spot.
    if (!touches && n > 1) marks.push_back({j, -1, solids[j].empty() ? level_.pieces[j].placement.position : solids[j][0].centre});
  }
  return marks;
}

// The nearest hit wins, the earlier piece on a tie, and -1 means that the ray met nothing.
int EditorModel::PieceAt(glm::vec3 origin, glm::vec3 direction) const {
  int best = -1;
  float nearest = std::numeric_limits<float>::max();
  for (size_t i = 0; i < level_.pieces.size(); ++i)
    for (const Obb& b : Solids(level_.pieces[i]))
      if (float t = RayHit(b, origin, direction); t >= 0.f && t < nearest) {
        nearest = t;
        best = static_cast<int>(i);
      }
  return best;
}

std::string Describe(const PieceMark& mark, const LevelFile& level) {
  // People count from 1, so {2, 0} may read "Piece 3 (curve) overlaps piece 1 (box)".
  auto name = [&](int i) { return fmt::format("{} ({})", i + 1, level.pieces[i].kind); };
  if (mark.other < 0) return fmt::format("Piece {} touches no other piece", name(mark.piece));
  return fmt::format("Piece {} overlaps piece {}", name(mark.piece), name(mark.other));
}

Pose EditorModel::SelectionPose() const {
  switch (selection_.kind) {
    case EditorSelection::Kind::Piece: return ToPose(level_.pieces[selection_.index].placement);
    case EditorSelection::Kind::Volume: return ToPose(level_.volumes[selection_.index].placement);
    case EditorSelection::Kind::Prop: return ToPose(level_.props[selection_.index].placement);
    case EditorSelection::Kind::Spawn: break;
  }
  // The spawn has a yaw but no placement, so its pose is put together here.
  return {level_.SpawnPoint.position, Rotation({level_.SpawnPoint.yaw, 0.f, 0.f})};
}

}  // namespace sc
