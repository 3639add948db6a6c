#include "flow/back_stack.h"

#include "flow/bottom_left_panel.h"
#include "flow/call_stack.h"
#include "menus/main_menu.h"
#include "platform/analytics/analytics.h"

namespace sc {
namespace {

constexpr const char* kGaragePanel = "GaragePanel";

}  // namespace

void BackStack::Push(GameObject* panel) {
  MainMenu::Instance->BackImage->SetActive(true);
  MainMenu::Instance->QuitImage->SetActive(false);
  BottomLeftPanel::Instance->MoveUpBottomLeftPanel(panel->name == kGaragePanel);
  panel->SetActive(true);
  if (panel == currentPanel.get()) return;
  currentPanel->SetActive(false);
  if (static_cast<int>(BackObjectsStack.size()) >= StackLimit) BackObjectsStack.erase(BackObjectsStack.begin());
  BackObjectsStack.push_back(currentPanel);
  currentPanel = panel;
}

GameObject* BackStack::Pop() {
  try {
    if (BackObjectsStack.empty()) {
      currentPanel->SetActive(false);
      DefaultPanel->SetActive(true);
      BottomLeftPanel::Instance->MoveUpBottomLeftPanel(false);
      MainMenu::Instance->QuitPanel->SetActive(true);
      return DefaultPanel.get();
    }
  } catch (const MissingReferenceError& e) {
    AnalyticsService::LogEvent("1ST Try Catch in pop" + CallStackText(e));
  }
  try {
    // After a failed first step the list is still empty: there is nothing to take, and the
    // current panel stays as it is.
    if (!BackObjectsStack.empty()) {
      // Taken off first and shown before the old one is hidden, so that a panel gone missing
      // can neither jam the way back nor leave nothing on show.
      Ref<GameObject> previous = currentPanel;
      currentPanel = BackObjectsStack.back();
      BackObjectsStack.pop_back();
      currentPanel->SetActive(true);
      previous->SetActive(false);
    }
  } catch (const MissingReferenceError& e) {
    AnalyticsService::LogEvent("2nd Try Catch in pop" + CallStackText(e));
  }
  try {
    if (currentPanel->name == DefaultPanel->name) {
      MainMenu::Instance->BackImage->SetActive(false);
      MainMenu::Instance->QuitImage->SetActive(true);
    } else {
      BottomLeftPanel::Instance->MoveUpBottomLeftPanel(currentPanel->name == kGaragePanel);
    }
  } catch (const MissingReferenceError& e) {
    AnalyticsService::LogEvent("3rd Try Catch in pop" + CallStackText(e));
  }
  return currentPanel.get();
}

void BackStack::DefaultPanelAndReset(GameObject* panel) {
  currentPanel = panel;
  BackObjectsStack.clear();
  DefaultPanel = panel;
}

}  // namespace sc
