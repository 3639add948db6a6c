/*
 * Runs a simulated ad network: banners, interstitials and rewarded ads filled from registered
 * creative sources, with errors, fill rate, delay and raised calls taken from a profile. StartLoad
 * decides a load's outcome at once on the caller's thread, and the worker thread delivers it after
 * the profile's latency. A banner posts that result to the main thread; a full-screen ad's
 * callback runs on the worker. A full-screen ad shows through Present, which suspends the engine
 * and lowers the sound until EndOfFrame closes it. State shared by the threads is guarded by each
 * ad's mutex and by unitsMutex_.
 */
#include "platform/adsdk/ad_sdk.h"

#include "platform/adsdk/ad_views.h"
#include "platform/audio/source/audio_system.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>
#include <utility>

namespace sc::adsdk {

// Sound while a full-screen ad covers the game, as a share of what was there.
constexpr float kDuckedVolume = 0.2f;

// One thread that runs jobs when they are due, in order of due time (then of adding).
struct AdSdk::Worker {
  using Clock = std::chrono::steady_clock;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::multimap<Clock::time_point, std::function<void()>> jobs;
  bool stop = false;
  bool running = false;
  // Declared last, so the mutex, conditions and queue it uses exist before the thread starts.
  std::thread thread{[this] { Run(); }};

  // Setting stop under the lock keeps Run from missing it between its test and its wait. A job
  // under way finishes before the join; those still queued are dropped unrun.
  ~Worker() {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    wake.notify_all();
    thread.join();
  }
  void Add(double delay, std::function<void()> job) {
    auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay));
    {
      std::lock_guard lock(mutex);
      jobs.emplace(due, std::move(job));
    }
    // Needed even when jobs are queued: Run may be asleep until a later job's time, and this one
    // may be due sooner.
    wake.notify_all();
  }
  // Until every job due by now has run (later ones are left to their time).
  void WaitForDue() {
    // Taken once: a fresh time at each test would let jobs falling due meanwhile prolong the wait.
    auto now = Clock::now();
    std::unique_lock lock(mutex);
    idle.wait(lock, [&] { return stop || (!running && (jobs.empty() || jobs.begin()->first > now)); });
  }
  void Run() {
    std::unique_lock lock(mutex);
    while (!stop) {
      if (jobs.empty()) {
        wake.wait(lock);
        continue;
      }
      auto first = jobs.begin();
      if (first->first > Clock::now()) {
        wake.wait_until(lock, first->first);
        continue;
      }
      auto job = std::move(first->second);
      jobs.erase(first);
      // Set under the same lock that took the job off the queue, so WaitForDue never finds it
      // neither queued nor running. The lock is then let go, as a job may call Add.
      running = true;
      lock.unlock();
      try {
        job();
      } catch (const std::exception& e) {
        Log::Exception("AdSdk worker", e.what());
      }
      lock.lock();
      running = false;
      idle.notify_all();
    }
    idle.notify_all();
  }
};

std::string AdError::ToString() const { return fmt::format("Code: {}, Message: {}", code, message); }
std::string ResponseInfo::ToString() const {
  return fmt::format("{{ ResponseId: {}, Network: house, Creative: {} }}", responseId, creative);
}

AdSize AdSize::AnchoredAdaptive(float width) {
  // Phones get about an eighth of their height, within the usual banner heights.
  glm::vec2 screen = glm::vec2(1280, 720);
  if (glm::ivec2 px = ui::Canvas::windowSize(); px.x > 0 && px.y > 0) {
    float scale = std::sqrt(px.x / 1280.f * px.y / 720.f);
    screen = glm::vec2(px) / scale;
  }
  // A 1920x1080 window has scale 1.5 and a height of 720 units, so 86.4 rounds to 86. Portrait
  // 1080x1920 has the same scale but 1280 units, and its 154 is cut to 90.
  return {width, std::clamp(std::round(screen.y * 0.12f), 50.f, 90.f)};
}

// The window's width in units of a 1280x720 layout, the scale being the geometric mean of both
// ratios: 2560x1440 gives scale 2 and width 1280, 2400x1080 about 1.68 and 1431.
float AdSize::FullWidth() {
  glm::ivec2 px = ui::Canvas::windowSize();
  if (px.x <= 0 || px.y <= 0) return 1280;
  float scale = std::sqrt(px.x / 1280.f * px.y / 720.f);
  return px.x / scale;
}

const char* StateName(UnitState state) {
  switch (state) {
    case UnitState::Absent: return "absent";
    case UnitState::Loading: return "loading";
    case UnitState::Loaded: return "loaded";
    case UnitState::Shown: return "shown";
    case UnitState::Failed: return "failed";
  }
  return "?";
}

// ---- the SDK ----

AdSdk::AdSdk(NetworkProfile profile, std::filesystem::path dataDir)
    : profile_(std::move(profile)),
      main_(Engine::Current().mainThreadQueue()),
      worker_(std::make_unique<Worker>()),
      rng_(profile_.seed) {
  consent_ = std::make_unique<ConsentService>(*this, std::move(dataDir));
  Log::Info("AdSdk: network profile \"{}\"", profile_.name);
}

AdSdk::~AdSdk() {
  // The worker first: its jobs may still be using the rest.
  worker_.reset();
  presentation_.reset();
}

AdSdk* AdSdk::Current() { return Engine::Exists() ? Engine::Current().GetSystem<AdSdk>() : nullptr; }

AdSdk& AdSdk::Require() {
  AdSdk* sdk = Current();
  if (!sdk) throw AdSdkError("the ad SDK is not running");
  return *sdk;
}

void AdSdk::Initialize(std::function<void()> onComplete) {
  if (profile_.raiseOnInitialize) throw AdSdkError("initialisation failed (network profile)");
  // Loads are accepted from here on, without waiting for the callback, which runs on the worker
  // thread.
  initialized_ = true;
  RunOnWorker([done = std::move(onComplete)] {
    if (done) done();
  });
}

bool AdSdk::initialized() const { return initialized_; }

void AdSdk::OpenAdInspector(std::function<void()> onClosed) {
  if (profile_.raiseOnInspector) throw AdSdkError("the ad inspector failed to open (network profile)");
  // A second open is ignored and its onClosed dropped.
  if (inspector_) return;
  inspectorClosed_ = std::move(onClosed);
  inspector_ = MakeInspector(Overlay(), [this] {
    if (GameObject* g = inspector_.get()) Destroy(g);
    inspector_.reset();
    // The reference is cleared and the callback taken out first, so a callback that opens the
    // inspector again starts from a closed one.
    if (auto done = std::move(inspectorClosed_)) done();
  });
  RefreshInspector();
}

bool AdSdk::inspectorOpen() const { return static_cast<bool>(inspector_); }

void AdSdk::RefreshInspector() {
  if (GameObject* g = inspector_.get()) adsdk::RefreshInspector(g, *this);
}

Registration AdSdk::AddCreativeSource(CreativeSource source) { return creativeSources_.Add(std::move(source)); }

Creative AdSdk::PickCreative() {
  std::vector<Creative> all;
  creativeSources_.ForEach([&](const CreativeSource& source) {
    auto more = source();
    all.insert(all.end(), more.begin(), more.end());
  });
  if (all.empty()) return {"Sponsored", "", "", "OPEN"};
  // The upper bound is inclusive, hence the -1, which an empty list would wrap round. Every
  // creative weighs the same: a source giving three beside one giving one is picked three times in
  // four.
  return all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(rng_)];
}

std::vector<UnitStatus> AdSdk::Units() const {
  std::lock_guard lock(unitsMutex_);
  return units_;
}

// Rows are keyed by unit id and format, not by ad object, so two ads of one unit share a row and
// the latest write shows. Called from the main thread and the worker.
void AdSdk::SetUnit(const AdCore& core, UnitState state, const std::string& error) {
  std::lock_guard lock(unitsMutex_);
  auto it = std::find_if(units_.begin(), units_.end(),
                         [&](const UnitStatus& u) { return u.adUnitId == core.unitId && u.format == core.format; });
  if (it == units_.end()) it = units_.insert(units_.end(), UnitStatus{core.unitId, core.format, UnitState::Absent, {}});
  it->state = state;
  // A success leaves the last error in place: a unit that failed with "No fill." and then loaded
  // still reports it.
  if (!error.empty()) it->lastError = error;
}

// Callers ask this before changing anything, so a call that raises leaves the ad as it was.
void AdSdk::MaybeRaise(AdFormat format, const char* call) const {
  if (profile_.Of(format).raise.count(call))
    throw AdSdkError(fmt::format("{} {} failed (network profile)", FormatName(format), call));
}

void AdSdk::RunOnWorker(std::function<void()> job, double delaySeconds) { worker_->Add(delaySeconds, std::move(job)); }

void AdSdk::StartLoad(const std::shared_ptr<AdCore>& core, std::function<void(std::optional<AdError>)> done) {
  const FormatProfile& f = profile_.Of(core->format);
  std::optional<AdError> error;
  // The order matters: InterstitialCapped changes state when asked, so only an interstitial that
  // passed the first two tests reaches it. The draw is in [0, 1), so a fill of 1 always passes and
  // 0 never does.
  if (!initialized_) error = AdError{1, "The network is not initialised."};
  else if (!f.error.empty()) error = AdError{0, f.error};
  else if (core->format == AdFormat::Interstitial && InterstitialCapped()) error = AdError{3, "No fill."};
  else if (std::uniform_real_distribution<double>(0, 1)(rng_) >= f.fill) error = AdError{3, "No fill."};
  // Picked here, not in the job, because rng_ has no lock and must stay off the worker.
  Creative creative = PickCreative();
  std::string responseId = fmt::format("house-{:04}", nextResponse_++);
  {
    std::lock_guard lock(core->mutex);
    core->state = UnitState::Loading;
  }
  SetUnit(*core, UnitState::Loading);
  RunOnWorker(
      [this, core, error, creative, responseId, done = std::move(done)] {
        {
          std::lock_guard lock(core->mutex);
          // Destroyed while loading: the state stays as it is and done is never called.
          if (core->destroyed) return;
          core->state = error ? UnitState::Failed : UnitState::Loaded;
          core->creative = creative;
          core->responseId = responseId;
        }
        SetUnit(*core, error ? UnitState::Failed : UnitState::Loaded, error ? error->ToString() : "");
        // Called on the worker with the ad's lock released, so the callback may use the ad.
        done(error);
      },
      f.latencySeconds);
}

bool AdSdk::InterstitialCapped() {
  if (!interstitialShownAt_) return false;
  const InterstitialCap& cap = profile_.interstitialCap;
  // Noted before either test, so a refused load counts as the first too. With backToBack off and
  // 60 seconds needed, an ad shown at 100 makes the load at 200 fail, and the next one passes.
  const bool first = !std::exchange(loadedSinceShown_, true);
  const double since = playSeconds_ - *interstitialShownAt_;
  if (first && !cap.backToBack) {
    Log::Info("AdSdk: interstitial capped: the first load after one was shown");
    return true;
  }
  if (since >= cap.seconds) return false;
  Log::Info("AdSdk: interstitial capped: {:.0f} s of play since the last one shown, {:g} needed", since, cap.seconds);
  return true;
}

// Made on first use and kept across scene loads, so banners and the inspector outlive the scene
// that asked for them.
GameObject* AdSdk::Overlay() {
  if (!overlay_) {
    ui::Canvas* canvas = ui::MakeCanvas("AdCanvas", kAdCanvasOrder);
    SceneLoader::DontDestroyOnLoad(canvas->gameObject());
    overlay_ = canvas->gameObject();
  }
  return overlay_.get();
}

void AdSdk::Present(std::shared_ptr<AdCore> core, std::function<void(Reward)> onReward) {
  if (presentation_) {
    Log::Error("AdSdk: a full-screen ad is already showing; {} not shown", core->unitId);
    return;
  }
  {
    std::lock_guard lock(core->mutex);
    core->state = UnitState::Shown;
  }
  SetUnit(*core, UnitState::Shown);
  if (core->format == AdFormat::Interstitial) {
    // The cap runs from the showing, but playSeconds_ stands still while the engine is suspended,
    // so time under the ad does not count.
    interstitialShownAt_ = playSeconds_;
    loadedSinceShown_ = false;
  }
  presentation_ = std::make_unique<Presentation>(*this, std::move(core), std::move(onReward));
  Engine& engine = Engine::Current();
  engine.SetSuspended(true);
  if (auto* audio = engine.GetSystem<AudioSystem>()) {
    // A volume of 0.5 drops to 0.1 under the ad; ClosePresentation puts the saved 0.5 back.
    savedVolume_ = audio->masterVolume();
    audio->SetMasterVolume(savedVolume_ * kDuckedVolume);
  }
}

void AdSdk::ClosePresentation() {
  // Held here because the presentation goes next, and the ad's destroyed flag is still to be read.
  std::shared_ptr<AdCore> core = presentation_->core();
  presentation_.reset();
  Engine& engine = Engine::Current();
  engine.SetSuspended(false);
  if (auto* audio = engine.GetSystem<AudioSystem>()) audio->SetMasterVolume(savedVolume_);
  bool destroyed;
  {
    std::lock_guard lock(core->mutex);
    destroyed = core->destroyed;
  }
  // An ad destroyed while it was on screen leaves now.
  if (destroyed) SetUnit(*core, UnitState::Absent);
}

void AdSdk::Input() {
  // The work already due is finished before the frame goes on, so what a run sees doesn't
  // hang on how the threads were scheduled; its results are posted for this frame's drain.
  worker_->WaitForDue();
  if (!presentation_) return;
  // Inside AdSdk a bare Input names this method, so the class needs its namespace. Back wins when
  // both are pressed in one frame.
  if (sc::Input::PressedThisFrame(inputs::Pause) || sc::Input::PressedThisFrame(inputs::Back)) presentation_->OnBack();
  else if (sc::Input::PressedThisFrame(inputs::Boost)) presentation_->OnAccept();
}

void AdSdk::EndOfFrame() {
  // Unscaled, so slow motion does not slow the interstitial cap's clock.
  if (!Engine::Current().suspended()) playSeconds_ += Time::unscaledDeltaTime();
  // Closing here, after the frame, keeps the key that closed the ad from reaching the game.
  if (presentation_) {
    presentation_->Tick(Time::unscaledDeltaTime());
    // Asked once Tick has returned, since closing destroys the presentation.
    if (presentation_->closeRequested()) ClosePresentation();
  }
  RefreshInspector();
}

// ---- banner views ----

struct BannerView::View {
  AdSdk* sdk;
  std::shared_ptr<AdCore> core;
  Ref<GameObject> object;
  bool shown = false;
  bool filled = false;
  void Apply() const {
    // Both are needed: Show before the ad arrives takes effect when it does, and Hide keeps the ad
    // for the next Show.
    if (GameObject* g = object.get()) g->SetActive(shown && filled);
  }
};

namespace {
AdFormat BannerFormat(AdSize size) {
  return size.width == AdSize::MediumRectangle().width && size.height == AdSize::MediumRectangle().height
             ? AdFormat::Rectangle
             : AdFormat::Banner;
}
}  // namespace

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position) : size_(size), position_(position) {
  AdSdk& sdk = AdSdk::Require();
  AdFormat format = BannerFormat(size);
  // Raised before view_ exists, so a failed creation leaves no object and no row.
  sdk.MaybeRaise(format, "create");
  view_ = std::make_shared<View>();
  view_->sdk = &sdk;
  view_->core = std::make_shared<AdCore>(format, std::move(adUnitId));
  view_->core->state = UnitState::Absent;
  view_->object = MakeBannerObject(sdk.Overlay(), size, position);
  sdk.SetUnit(*view_->core, UnitState::Absent);
}

BannerView::~BannerView() {
  if (!view_) return;
  // An exception leaving a destructor would end the program, so it is swallowed here.
  try {
    bool wasDestroyed;
    {
      // A load still on the worker reads this under the same lock.
      std::lock_guard lock(view_->core->mutex);
      wasDestroyed = std::exchange(view_->core->destroyed, true);
    }
    if (!wasDestroyed)
      if (GameObject* g = view_->object.get()) sc::Destroy(g);
  } catch (...) {
  }
}

void BannerView::LoadAd(const AdRequest&) {
  if (!view_ || view_->core->destroyed) throw AdSdkError("LoadAd on a destroyed banner view");
  view_->sdk->MaybeRaise(view_->core->format, "load");
  // Weak, so a load under way does not keep a dropped banner alive.
  std::weak_ptr<View> weak = view_;
  auto queue = view_->sdk->mainQueue();
  // The old ad disappears while the new one loads, and a failed load leaves the banner hidden. The
  // shown flag is untouched, so a filled banner reappears by itself.
  view_->filled = false;
  view_->Apply();
  view_->sdk->StartLoad(view_->core, [weak, queue](std::optional<AdError> error) {
    // The result arrives on the worker, while the banner's objects are changed on the main thread.
    queue->Post([weak, error] {
      auto v = weak.lock();
      // Tested again, as the banner may be destroyed between the worker's own test and this job's
      // turn.
      if (!v || v->core->destroyed) return;
      v->filled = !error;
      if (error) Log::Info("AdSdk: banner {} got no ad: {}", v->core->unitId, error->ToString());
      else if (GameObject* g = v->object.get()) FillBanner(g, v->core->creative);
      v->Apply();
    });
  });
}

void BannerView::Show() {
  if (!view_ || view_->core->destroyed) throw AdSdkError("Show on a destroyed banner view");
  view_->sdk->MaybeRaise(view_->core->format, "show");
  view_->shown = true;
  view_->Apply();
}

void BannerView::Hide() {
  if (!view_ || view_->core->destroyed) throw AdSdkError("Hide on a destroyed banner view");
  view_->sdk->MaybeRaise(view_->core->format, "hide");
  view_->shown = false;
  view_->Apply();
}

// Unlike the other calls, a repeat on a destroyed view does nothing instead of throwing.
void BannerView::Destroy() {
  if (!view_ || view_->core->destroyed) return;
  view_->sdk->MaybeRaise(view_->core->format, "destroy");
  {
    std::lock_guard lock(view_->core->mutex);
    view_->core->destroyed = true;
  }
  view_->sdk->SetUnit(*view_->core, UnitState::Absent);
  if (GameObject* g = view_->object.get()) sc::Destroy(g);
}

bool BannerView::visible() const { return view_ && view_->shown && view_->filled && !view_->core->destroyed; }

// ---- full-screen ads ----

FullScreenAd::~FullScreenAd() = default;

bool FullScreenAd::CanShowAd() const {
  AdSdk& sdk = AdSdk::Require();
  sdk.MaybeRaise(core_->format, "canShow");
  std::lock_guard lock(core_->mutex);
  // Present moves the state on to Shown and nothing sets it back, so an ad can be shown once.
  return !core_->destroyed && core_->state == UnitState::Loaded && !sdk.fullScreenShowing();
}

void FullScreenAd::Destroy() {
  AdSdk& sdk = AdSdk::Require();
  sdk.MaybeRaise(core_->format, "destroy");
  bool onScreen;
  {
    std::lock_guard lock(core_->mutex);
    if (core_->destroyed) return;
    core_->destroyed = true;
    onScreen = core_->state == UnitState::Shown && sdk.fullScreenShowing();
  }
  // One on screen plays on and pays out; it leaves the inspector when it closes.
  if (!onScreen) sdk.SetUnit(*core_, UnitState::Absent);
}

// Locked because the worker writes both fields when the load ends; before that they are not yet
// set by it.
ResponseInfo FullScreenAd::GetResponseInfo() const {
  std::lock_guard lock(core_->mutex);
  return {core_->responseId, core_->creative.headline};
}

// An ad that is not ready is logged, not thrown, and onReward is then dropped uncalled.
void FullScreenAd::ShowWith(std::function<void(Reward)> onReward) {
  AdSdk& sdk = AdSdk::Require();
  sdk.MaybeRaise(core_->format, "show");
  {
    std::lock_guard lock(core_->mutex);
    if (core_->destroyed || core_->state != UnitState::Loaded) {
      Log::Error("AdSdk: {} ad {} is not ready to show", FormatName(core_->format), core_->unitId);
      return;
    }
  }
  // Outside the block above because Present takes the same lock itself.
  sdk.Present(core_, std::move(onReward));
}

namespace {
template <class Ad>
void LoadFullScreen(AdFormat format, const std::string& adUnitId,
                    std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)> done) {
  AdSdk& sdk = AdSdk::Require();
  sdk.MaybeRaise(format, "load");
  auto core = std::make_shared<AdCore>(format, adUnitId);
  // The ad object is made only on success, so done gets either a null ad with an error or an ad
  // with none. It runs on the worker, and callers must move to the main thread themselves before
  // touching the scene.
  sdk.StartLoad(core, [core, done = std::move(done)](std::optional<AdError> error) {
    if (error) done(nullptr, error);
    else done(std::make_shared<Ad>(core), std::nullopt);
  });
}
}  // namespace

void InterstitialAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback done) {
  LoadFullScreen<InterstitialAd>(AdFormat::Interstitial, adUnitId, std::move(done));
}
void InterstitialAd::Show() { ShowWith(nullptr); }

void RewardedAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback done) {
  LoadFullScreen<RewardedAd>(AdFormat::Rewarded, adUnitId, std::move(done));
}
void RewardedAd::Show(std::function<void(Reward)> onUserEarnedReward) {
  // Keeps an empty function reaching Present a mark of interstitials alone.
  if (!onUserEarnedReward) onUserEarnedReward = [](Reward) {};
  ShowWith(std::move(onUserEarnedReward));
}

}  // namespace sc::adsdk
