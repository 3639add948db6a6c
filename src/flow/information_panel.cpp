#include "flow/information_panel.h"

namespace sc {

void InformationPanel::NotEnoughMoney() {
  Heading = "";
  Paragraph = "Not Enough Money";
  Open();
}

void InformationPanel::Open() {
  // TODO(flow): load the pop-up scene over the current one and show Heading and Paragraph.
}

}  // namespace sc
