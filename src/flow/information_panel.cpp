#include "flow/information_panel.h"

#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/ui/graphic.h"

namespace sc {

void InformationPanel::NotEnoughMoney() {
  Heading = "";
  Paragraph = "Not Enough Money";
  Open();
}

void InformationPanel::Open() {
  // One pop-up at a time: a second message while one is up would hide under it.
  if (SceneLoader::GetSceneByBuildIndex(4)) {
    Log::Info("pop-up already open; not opening \"{}\" over it", Paragraph);
    return;
  }
  SceneLoader::LoadSceneAsync(4);
}

void InformationDetails::Start() {
  infoHeading->SetText(InformationPanel::Instance->Heading);
  infoParagraph->SetText(InformationPanel::Instance->Paragraph);
}

void InformationDetails::Close() { SceneLoader::UnloadSceneAsync(4); }

}  // namespace sc
