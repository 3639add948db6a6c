#include "ads/ads_manager.h"

#include "platform/core/scene.h"

namespace sc {

AdsManager* AdsManager::Instance() {
  if (!instance_) {
    GameObject* host = GameObject::Create("AdsManager");
    SceneLoader::DontDestroyOnLoad(host);
    instance_ = host->AddComponent<AdsManager>();
  }
  return instance_.get();
}

// Until the ad SDK is in, no ad is ever ready and the formats show nothing.
bool AdsManager::RewardIsAvailable() const { return false; }  // TODO(ads): ask the rewarded format
void AdsManager::ShowBanner() {}                               // TODO(ads)
void AdsManager::HideBanner() {}                               // TODO(ads)
void AdsManager::ShowBannerRectangle() {}                      // TODO(ads)
void AdsManager::HideAdmobBannerRectangle() {}                 // TODO(ads)
void AdsManager::ShowAdmobInterstitial() {}                    // TODO(ads)
void AdsManager::ShowAdmobRewarded(int rewardType) {}          // TODO(ads)

}  // namespace sc
