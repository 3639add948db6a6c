/*
 * Configures and starts the ads, runs the user-consent dialogue and starts the app services, each
 * from its own component's Start. The consent part is a chain of SDK completions: update the
 * consent info, load a form, show it if consent is required, then load again. The chain stops at
 * an error, when no form is available, or once consent is no longer required.
 */
#include "ads/ads_startup.h"

#include "platform/adsdk/ad_sdk.h"
#include "platform/appservices/app_services.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace sc {

using adsdk::AdSdk;

void InitializeAdsManager::Start() {
  AdsManager* ads = AdsManager::GetOrCreate();
  // The settings are copied before InitializeAds below, because the requests it schedules build
  // their ads from them. TestAds switches all four ids together.
  ads->BannerPosition = myBannerPosition;
  ads->RectBannerPosition = myRectBannerPosition;
  ads->AdmobBannerID = TestAds ? testAdmobBannerID1 : myAdmobBannerID;
  ads->RectBannerID = TestAds ? testAdmobBannerID2 : myAdmobRectBannerID;
  ads->AdmobIntersID = TestAds ? testAdmobIntersID : myAdmobIntersID;
  ads->myAdmobRewardedID = TestAds ? testAdmobRewardedID : myAdmobRewardedID;

  // Declared to the mediation networks as they are, without asking the user.
  if (AdSdk* sdk = AdSdk::Current()) {
    // Declared ahead of InitializeAds, which is what initializes the SDK. Without an SDK the lack
    // is logged and the start still goes on.
    sdk->adapterA.SetHasUserConsent(true);
    sdk->adapterA.SetDoNotSell(true);
    sdk->adapterA.SetIsAgeRestrictedUser(false);
    sdk->adapterB.UpdateConsentStatus(adsdk::OptStatus::OptedIn, "1.0.0");
    sdk->adapterB.UpdateCCPAStatus(adsdk::OptStatus::OptedIn);
  } else {
    Log::Exception(gameObject()->name, "the ad SDK is not running; no consent declared to the mediation networks");
  }
  AdsManager::GetOrCreate()->InitializeAds();
}

// ---- consent ----

template <class... A>
std::function<void(A...)> GDPRScript::OnMainThread(void (GDPRScript::*handler)(A...)) {
  // As in AdsManager, the handler runs from the main-thread queue, and a completion that arrives
  // after this component is gone is dropped.
  return [queue = Engine::Current().mainThreadQueue(), self = Ref<GDPRScript>(this), handler](A... args) {
    queue->Post([self, handler, args...] {
      if (GDPRScript* g = self.get()) (g->*handler)(args...);
    });
  };
}

void GDPRScript::Start() {
  adsdk::ConsentDebugSettings debug;
  debug.geography = adsdk::DebugGeography::EEA;
  debug.testDeviceHashedIds = {testDeviceHashedId};
  adsdk::ConsentRequestParameters parameters;
  parameters.tagForUnderAgeOfConsent = false;
  parameters.debugSettings = debug;
  AdSdk::Require().consent().Update(parameters, OnMainThread(&GDPRScript::OnConsentInfoUpdated));
}

void GDPRScript::OnConsentInfoUpdated(std::optional<adsdk::FormError> error) {
  if (error) {
    Log::Error(error->ToString());
    return;
  }
  if (AdSdk::Require().consent().IsConsentFormAvailable()) LoadConsentForm();
}

void GDPRScript::LoadConsentForm() {
  AdSdk::Require().consent().LoadConsentForm(OnMainThread(&GDPRScript::OnLoadConsentForm));
}

void GDPRScript::OnLoadConsentForm(std::shared_ptr<adsdk::ConsentForm> form, std::optional<adsdk::FormError> error) {
  if (error) {
    Log::Error(error->ToString());
    return;
  }
  // Kept even when it will not be shown; the member holds the form while it is open, and the next
  // load replaces it.
  _consentForm = std::move(form);
  // This test ends the loop with OnShowForm: after an answer the status is read again, and
  // anything but Required shows no further form.
  if (AdSdk::Require().consent().GetConsentStatus() == adsdk::ConsentStatus::Required) {
    FormOpening.Raise(*_consentForm);
    _consentForm->Show(OnMainThread(&GDPRScript::OnShowForm));
  }
}

void GDPRScript::OnShowForm(std::optional<adsdk::FormError> error) {
  if (error) {
    Log::Error(error->ToString());
    return;
  }
  // A fresh form, shown only if consent is still required.
  LoadConsentForm();
}

// Clears the stored consent only; no form is loaded here, so the question comes up again when
// Start next runs the chain.
void GDPRScript::resetGDPRConsentMessage() { AdSdk::Require().consent().Reset(); }

// ---- app services ----

void AppServicesInit::Start() {
  auto* sdk = appservices::AppServicesSdk::Current();
  if (!sdk) {
    Log::Error("Could not resolve all app-services dependencies: the app-services SDK is not running");
    return;
  }
  // Runs on the SDK's thread and touches only the SDK and the log.
  sdk->CheckAndFixDependenciesAsync([sdk](appservices::DependencyStatus status) {
    // The closure captures the SDK and not this component, so a late answer does not depend on the
    // component still existing.
    if (status == appservices::DependencyStatus::Available) sdk->DefaultInstance();
    else Log::Error("Could not resolve all app-services dependencies: {}", appservices::StatusName(status));
  });
}

}  // namespace sc
