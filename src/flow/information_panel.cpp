#include "flow/information_panel.h"

#include "flow/scene_indexes.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/ui/graphic.h"
#include "state/catalogue.h"

namespace sc {

void InformationPanel::Awake() {
  Instance = this;
  notEnoughMoney_ = S_AllCars::RegisterNotEnoughMoney([this] { NotEnoughMoney(); });
}

void InformationPanel::NotEnoughMoney() {
  Heading = "";
  Paragraph = "Not Enough Money";
  Open();
}

void InformationPanel::Open() {
  // One pop-up at a time: a second message while one is up would hide under it.
  if (SceneLoader::GetSceneByBuildIndex(BuildIndex(SceneIndexes::Information_Panel))) {
    Log::Info("pop-up already open; not opening \"{}\" over it", Paragraph);
    return;
  }
  SceneLoader::LoadSceneAsync(BuildIndex(SceneIndexes::Information_Panel));
}

void InformationDetails::Start() {
  infoHeading->SetText(InformationPanel::Instance->Heading);
  infoParagraph->SetText(InformationPanel::Instance->Paragraph);
}

void InformationDetails::Close() { SceneLoader::UnloadSceneAsync(BuildIndex(SceneIndexes::Information_Panel)); }

}  // namespace sc
