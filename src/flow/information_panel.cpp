/*
 * Carries a message from whoever raises it to the pop-up scene that shows it. The caller fills the
 * texts on the persistent InformationPanel and then calls Open; InformationDetails copies them
 * into its labels in Start, so they must be set before Open.
 */
#include "flow/information_panel.h"

#include "flow/scene_indexes.h"
#include "state/catalogue.h"
#include "state/number_format.h"

#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace sc {

void InformationPanel::Awake() {
  Instance = this;
  // The callback captures this, so its registration is kept in a member of the same object.
  notEnoughMoney_ = S_AllCars::RegisterNotEnoughMoney([this](int missing) { NotEnoughMoney(missing); });
}

void InformationPanel::NotEnoughMoney(int missing) {
  // Cleared because the fields keep the last message's texts; an empty heading also moves the
  // paragraph up.
  Heading = "";
  Paragraph = "Not Enough Money";
  Detail = "You need " + FormatN0(missing) +
           " more coins. Finish levels to earn them, or watch the reward video after a level.";
  Open();
}

void InformationPanel::Open() {
  // One pop-up at a time: a second message while one is up would hide under it.
  if (SceneLoader::GetSceneByBuildIndex(BuildIndex(SceneIndexes::Information_Panel))) {
    // The new texts stay in the fields but don't reach a pop-up that has already copied its own.
    Log::Info("pop-up already open; not opening \"{}\" over it", Paragraph);
    return;
  }
  SceneLoader::LoadSceneAsync(BuildIndex(SceneIndexes::Information_Panel));
}

void InformationDetails::Start() {
  infoHeading->SetText(InformationPanel::Instance->Heading);
  infoParagraph->SetText(InformationPanel::Instance->Paragraph);
  infoDetail->SetText(InformationPanel::Instance->Detail);
  // An empty heading takes no room: the paragraph leads, in its place.
  if (InformationPanel::Instance->Heading.empty()) {
    infoHeading->gameObject()->SetActive(false);
    infoParagraph->GetComponent<ui::RectTransform>()->anchoredPosition =
        infoHeading->GetComponent<ui::RectTransform>()->anchoredPosition;
  }
}

void InformationDetails::Close() { SceneLoader::UnloadSceneAsync(BuildIndex(SceneIndexes::Information_Panel)); }

}  // namespace sc
