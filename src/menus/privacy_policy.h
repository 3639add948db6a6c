#pragma once
// The privacy consent: asked on the first run before the menu can be used, readable again
// later from the top-right privacy button. The answer is stored as "privacyPolicy" (1/0).
#include "platform/core/object.h"
#include "platform/core/registration.h"

namespace sc {

class PrivacyPolicy : public Component {
 public:
  // The consent panel of the loaded scenes, looked up again once the remembered one is gone.
  static PrivacyPolicy* Instance();

  GameObject* Panel = nullptr;
  GameObject* StepCaption = nullptr;  // "2 of 2" once the ad network's consent form came first

  void Awake() override;

  bool PrivacyAccepted() const;
  void PrivacyAccepted(bool accepted);

  void OpenPanel();
  void Accept();
  void ReadMore();

 private:
  static inline Ref<PrivacyPolicy> cached_;
  Registration consentForm_;  // a first run's consent form is the step before this panel
};

}  // namespace sc
