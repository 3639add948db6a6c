/*
 * Shows and hides the invitation, with the presence of MainMenu deciding between the back stack
 * and plain visibility; OpenLink hands the address to the device and then closes the same way.
 */
#include "menus/more_games_panel.h"

#include "flow/back_stack.h"
#include "menus/main_menu.h"
#include "platform/device/device.h"
#include "state/addresses.h"

namespace sc {

void MoreGamesPanel::OpenPanel() {
  if (MainMenu* menu = MainMenu::Instance.get()) {
    menu->BackButton->SetActive(true);
    BackStack::Instance->Push(Panel);
  } else {
    Panel->SetActive(true);
  }
}

void MoreGamesPanel::Close() {
  if (MainMenu::Instance)
    BackStack::Instance->Pop();
  else
    Panel->SetActive(false);
}

void MoreGamesPanel::OpenLink() {
  Device::OpenURL(AddressSetting("MoreGamesAddress"));
  Close();
}

}  // namespace sc
