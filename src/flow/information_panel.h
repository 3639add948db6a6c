#pragma once
// The message pop-up shown over whatever scene is up.
#include "platform/core/object.h"

#include <string>

namespace sc {

class InformationPanel : public Component {
 public:
  static inline Ref<InformationPanel> Instance;
  std::string Heading;
  std::string Paragraph;

  void Awake() override { Instance = this; }
  void NotEnoughMoney();
  void Open();
};

}  // namespace sc
