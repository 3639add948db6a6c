#pragma once
// The message pop-up: InformationPanel (persistent scene) holds the next message and opens the
// pop-up scene; InformationDetails (pop-up scene) shows it and closes it.
#include "platform/core/object.h"
#include "platform/core/registration.h"

#include <string>

namespace sc {

namespace ui {
class Text;
}

class InformationPanel : public Component {
 public:
  static inline Ref<InformationPanel> Instance;
  std::string Heading;
  std::string Paragraph;
  std::string Detail;  // a smaller line under the paragraph: what to do about it

  void Awake() override;
  // `missing`: how much more the purchase costs than the player has.
  void NotEnoughMoney(int missing);
  void Open();

 private:
  Registration notEnoughMoney_;  // a purchase the cash can't pay comes here
};

class InformationDetails : public Component {
 public:
  ui::Text* infoHeading = nullptr;
  ui::Text* infoParagraph = nullptr;
  ui::Text* infoDetail = nullptr;

  void Start() override;
  void Close();
};

}  // namespace sc
