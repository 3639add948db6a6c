#include "flow/back_stack.h"

#include "flow/bottom_left_panel.h"
#include "flow/call_stack.h"
#include "platform/analytics/analytics.h"

namespace sc {
namespace {

constexpr const char* kGaragePanel = "GaragePanel";

}  // namespace

Registration BackStack::RegisterBackButton(BackButton button) { return buttons_.Add(std::move(button)); }

const BackStack::BackButton& BackStack::Button() {
  if (const BackButton* button = buttons_.newest()) return *button;
  throw MissingReferenceError("no menu has registered its back button");
}

void BackStack::Push(GameObject* panel) {
  Button().ShowPicture(true);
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
      Button().AskToQuit();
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
      // The garage hides the corner buttons; leaving it must bring them back.
      if (previous->name == kGaragePanel) BottomLeftPanel::Instance->ShowBottomLeftPanel(true);
    }
  } catch (const MissingReferenceError& e) {
    AnalyticsService::LogEvent("2nd Try Catch in pop" + CallStackText(e));
  }
  try {
    if (currentPanel->name == DefaultPanel->name) {
      Button().ShowPicture(false);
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
