#pragma once
// Rows and columns. A LayoutGroup places its object's children one after another along its
// axis, in sibling order, each at its own size along the axis, `spacing` apart and inside the
// padding; across the axis each is aligned or stretched. Hidden children take no room.
//
// What it writes is each child's anchors and offsets, so the children follow when the group is
// resized (by the canvas, or a parent's anchors) without a new layout. It lays out when it is
// enabled (after its builder returns, or when first shown under a hidden parent, like any
// component's wake), when a child is shown or hidden, and when a child group's fitted size
// changes; code that resizes a child afterwards calls Layout(). Nothing is done per frame.
//
// With `fit` the group takes its content's size (the children, spacing and padding) on each
// axis where its own anchors don't stretch it, around its pivot: a panel that sizes to what it
// holds. Children it stretches don't count towards that size.
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"

#include <string>
#include <vector>

namespace sc::ui {

enum class Axis { Row, Column };  // left to right / top to bottom
// Where the run of children sits along the axis: from the start (left, top), centred, at the
// end, or spread so the first and last touch the padding.
enum class Justify { Start, Centre, End, SpaceBetween };
// Where each child sits across the axis: start is the top of a row and the left of a column.
enum class Align { Start, Centre, End, Stretch };

class LayoutGroup : public Component {
 public:
  Axis axis = Axis::Column;
  float spacing = 0.f;
  Insets padding;
  Justify justify = Justify::Start;
  Align align = Align::Centre;
  bool fit = false;

  void Layout();
  void OnEnable() override { Layout(); }
  // From a child's RectTransform: lays out again if the children shown differ from the last layout.
  void ChildShownOrHidden();

 private:
  std::vector<Ref<GameObject>> laidOut_;  // the children placed by the last layout
  bool layingOut_ = false;
};

// A UI object (see widgets.h) holding a row or a column; sized 100×100 until placed or fitted.
LayoutGroup* MakeRow(GameObject* parent, std::string name, float spacing = 0.f);
LayoutGroup* MakeColumn(GameObject* parent, std::string name, float spacing = 0.f);

}  // namespace sc::ui
