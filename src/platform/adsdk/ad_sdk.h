#pragma once
// The house-ad network: an SDK of our own behind the narrow interface a game calls, so that a
// real network's SDK could take its place.
//
// Add it once, after the input and UI event systems:
//   engine.AddSystem<adsdk::AdSdk>(profile, dataDir);
//
// Formats: banner views (the anchored adaptive banner across the full width, the 300×250
// medium rectangle), interstitials (a close button after a countdown) and rewarded ads (pays
// only when watched to the end). Creatives cross-promote the game's own content, which the
// game hands over through AddCreativeSource; the SDK holds no art of its own.
//
// Threads: every call is made on the main thread. Loads finish on the network's worker thread
// after the profile's latency, and their completions (and the reward callback) are called on
// that worker, as a real network's are: a caller hands them over to its main thread itself.
// At the start of each frame (Input) the SDK waits for the worker's jobs that are already due,
// so a headless run, faster than real time, sees the same results whatever the scheduling.
// Destroying the SDK stops and joins the worker; work still waiting is dropped.
//
// While a full-screen ad is up the SDK suspends the engine (see Engine::SetSuspended) and
// ducks the sound, and restores both when it closes. Its objects, for scripts: "AdBanner",
// "AdRectangle", "AdInterstitial" and "AdRewarded" (each shown while on screen), in a
// full-screen ad "AdCountdown", "AdClose", and in a rewarded ad's early-close question
// "AdConfirm" with "AdConfirmClose" and "AdResume"; "AdInspector" with "AdInspectorClose";
// "ConsentForm" with "ConsentAccept" and "ConsentReject".
#include "platform/adsdk/consent.h"
#include "platform/adsdk/network_profile.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/core/registration.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace sc {
class GameObject;
}

namespace sc::adsdk {

// The network's published test ad units: they always serve the network's test creatives.
inline constexpr const char* kTestBannerId = "house-test/banner";
inline constexpr const char* kTestInterstitialId = "house-test/interstitial";
inline constexpr const char* kTestRewardedId = "house-test/rewarded";

// A failure raised by an SDK call.
class AdSdkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AdError {
  int code = 0;
  std::string message;
  std::string ToString() const;
};

struct AdRequest {};  // the empty request: no keywords, no extras

struct ResponseInfo {
  std::string responseId;
  std::string creative;
  std::string ToString() const;
};

struct Reward {
  std::string Type;
  double Amount = 0;
};

// What an ad shows, made by the game from its own content.
struct Creative {
  std::string headline;      // "NEW CAR: BLAZE"
  std::string body;          // "Yours for 12,000 coins"
  std::string sprite;        // the picture, a sprite name
  std::string callToAction;  // "GET IT"
};

enum class AdPosition { Top, Bottom, TopLeft, BottomLeft };

// In canvas units (the 1280×720 reference layout).
struct AdSize {
  float width = 0, height = 0;
  static AdSize MediumRectangle() { return {300, 250}; }
  // The anchored adaptive banner: the given width, its height from the screen's height.
  static AdSize AnchoredAdaptive(float width);
  static float FullWidth();  // the screen's width
};

enum class UnitState { Absent, Loading, Loaded, Shown, Failed };
const char* StateName(UnitState state);

struct UnitStatus {
  std::string adUnitId;
  AdFormat format = AdFormat::Banner;
  UnitState state = UnitState::Absent;
  std::string lastError;
};

struct AdCore;
class Presentation;

// The two mediation adapters keep the consent values they are given.
struct MediationAdapterA {
  std::optional<bool> hasUserConsent, doNotSell, isAgeRestrictedUser;
  void SetHasUserConsent(bool v) { hasUserConsent = v; }
  void SetDoNotSell(bool v) { doNotSell = v; }
  void SetIsAgeRestrictedUser(bool v) { isAgeRestrictedUser = v; }
};
enum class OptStatus { OptedIn, OptedOut };
struct MediationAdapterB {
  std::optional<OptStatus> consentStatus, ccpaStatus;
  std::string consentMessageVersion;
  void UpdateConsentStatus(OptStatus status, std::string version) {
    consentStatus = status;
    consentMessageVersion = std::move(version);
  }
  void UpdateCCPAStatus(OptStatus status) { ccpaStatus = status; }
};

class AdSdk : public EngineSystem {
 public:
  AdSdk(NetworkProfile profile, std::filesystem::path dataDir);
  ~AdSdk() override;
  // The SDK of the current engine; Require throws AdSdkError when there is none.
  static AdSdk* Current();
  static AdSdk& Require();

  // Starts the network; onComplete is called on the worker once it is up.
  void Initialize(std::function<void()> onComplete);
  bool initialized() const;
  // The overlay listing every ad unit; onClosed runs on the main thread when it is closed.
  void OpenAdInspector(std::function<void()> onClosed);
  bool inspectorOpen() const;

  // The source is asked for its creatives at every load, while the Registration lives: keep it
  // as a member of the object whose content it shows.
  using CreativeSource = std::function<std::vector<Creative>()>;
  Registration AddCreativeSource(CreativeSource source);

  const NetworkProfile& profile() const { return profile_; }
  ConsentService& consent() { return *consent_; }
  MediationAdapterA adapterA;
  MediationAdapterB adapterB;
  std::vector<UnitStatus> Units() const;
  bool fullScreenShowing() const { return presentation_ != nullptr; }

  void Input() override;
  void EndOfFrame() override;

  // ---- used by the ad formats ----
  // Throws AdSdkError when the profile raises on `call` for this format.
  void MaybeRaise(AdFormat format, const char* call) const;
  // Decides the load's outcome now (fill, error), then runs `done` on the worker after the
  // latency with the creative or the error.
  void StartLoad(const std::shared_ptr<AdCore>& core,
                 std::function<void(std::optional<AdError>)> done);
  void SetUnit(const AdCore& core, UnitState state, const std::string& error = {});
  void RunOnWorker(std::function<void()> job, double delaySeconds = 0);
  std::shared_ptr<MainThreadQueue> mainQueue() const { return main_; }
  GameObject* Overlay();
  void Present(std::shared_ptr<AdCore> core, std::function<void(Reward)> onReward);
  Creative PickCreative();

 private:
  struct Worker;
  friend class Presentation;
  void ClosePresentation();
  void RefreshInspector();
  bool InterstitialCapped();

  NetworkProfile profile_;
  std::shared_ptr<MainThreadQueue> main_;
  std::unique_ptr<Worker> worker_;
  Registry<CreativeSource> creativeSources_;
  bool initialized_ = false;
  std::unique_ptr<ConsentService> consent_;
  std::mt19937 rng_;
  int nextResponse_ = 1;
  float savedVolume_ = 1.f;
  Ref<GameObject> overlay_;
  Ref<GameObject> inspector_;
  std::function<void()> inspectorClosed_;
  std::unique_ptr<Presentation> presentation_;
  // The interstitial cap's clock: seconds of frames the game ran, and when the last one showed.
  double playSeconds_ = 0;
  std::optional<double> interstitialShownAt_;
  bool loadedSinceShown_ = false;
  mutable std::mutex unitsMutex_;
  std::vector<UnitStatus> units_;
};

// ---- the formats ----

class BannerView {
 public:
  // Throws AdSdkError when no SDK runs or the profile raises on "create".
  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();
  bool visible() const;  // shown and filled
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }

 private:
  struct View;
  std::shared_ptr<View> view_;
  AdSize size_;
  AdPosition position_;
};

class FullScreenAd {
 public:
  virtual ~FullScreenAd();
  bool CanShowAd() const;
  void Destroy();
  ResponseInfo GetResponseInfo() const;

 protected:
  explicit FullScreenAd(std::shared_ptr<AdCore> core) : core_(std::move(core)) {}
  void ShowWith(std::function<void(Reward)> onReward);
  std::shared_ptr<AdCore> core_;
};

class InterstitialAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;
  // The callback runs on the network's worker thread with the ad or the error.
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback done);
  void Show();

  explicit InterstitialAd(std::shared_ptr<AdCore> core) : FullScreenAd(std::move(core)) {}
};

class RewardedAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback done);
  // onUserEarnedReward runs on the worker thread, at most once, when the video has played to
  // its end. Destroying the ad while it is on screen doesn't cancel that: the presentation
  // keeps what it needs until it closes.
  void Show(std::function<void(Reward)> onUserEarnedReward);

  explicit RewardedAd(std::shared_ptr<AdCore> core) : FullScreenAd(std::move(core)) {}
};

}  // namespace sc::adsdk
