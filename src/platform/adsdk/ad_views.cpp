/*
 * Builds the UI trees for banners, full-screen ads, the ad inspector and the consent form, and
 * runs the full-screen ad's countdown. Layout code creates parts with fixed object names and
 * mostly empty texts; Fill and RefreshInspector later find them by those names, so a rename must
 * be made on both sides. Presentation builds its tree in the constructor, advances through Tick,
 * and lets button, back and accept input ask for an end through closeRequested_ without tearing
 * anything down itself. An earned reward leaves through the SDK's worker, while the UI stays on
 * the main thread.
 */
#include "platform/adsdk/ad_views.h"

#include "platform/log/log.h"
#include "platform/ui/widgets.h"

#include <cmath>

namespace sc::adsdk {
namespace {

using ui::ButtonKind;
using ui::Place;
using ui::RectOf;
using ui::TextStyle;

// Returns the text so that callers can override what the style set, such as fontSize, once it has
// been applied.
ui::Text* TextAt(GameObject* parent, std::string name, std::string text, TextStyle style, glm::vec2 anchor,
                 glm::vec2 size, glm::vec2 position, ui::HAlign align = ui::HAlign::Center) {
  ui::Text* t = ui::MakeText(parent, std::move(name), std::move(text), style);
  Place(t, anchor, size, position);
  t->hAlign = align;
  return t;
}

// The small "Ad" tag every ad carries.
void AdBadge(GameObject* parent, glm::vec2 anchor, glm::vec2 position) {
  // The badge is no raycast target, so it doesn't take touches meant for what lies beneath it.
  ui::Image* badge = ui::MakeImage(parent, "AdBadge", "button_pill", ui::theme::Reward);
  badge->type = ui::ImageType::Sliced;
  badge->raycastTarget = false;
  Place(badge, anchor, {44, 24}, position);
  ui::Text* t = TextAt(badge->gameObject(), "Label", "Ad", TextStyle::Small, {0.5f, 0.5f}, {44, 24}, {0, 0});
  t->color = {0.06f, 0.09f, 0.16f, 1.f};
  t->fontSize = 15;
}

// Draws the look of a button only: it is an Image with no listener. The label starts empty, and
// Fill reaches it as "CallToAction/Label".
ui::Image* CallToAction(GameObject* parent, glm::vec2 anchor, glm::vec2 size, glm::vec2 position) {
  ui::Image* pill = ui::MakeImage(parent, "CallToAction", "button_pill", ui::theme::Primary);
  pill->type = ui::ImageType::Sliced;
  Place(pill, anchor, size, position);
  TextAt(pill->gameObject(), "Label", "", TextStyle::Button, {0.5f, 0.5f}, size, {0, 0})->fontSize = 22;
  return pill;
}

// A path that finds no object, or an object without a Text, is skipped silently. A misspelt or
// renamed part therefore shows up as a blank text, not as an error.
void SetText(GameObject* root, std::string_view path, const std::string& text) {
  if (GameObject* g = root->Find(path))
    if (auto* t = g->GetComponent<ui::Text>()) t->SetText(text);
}

// The creative's parts every layout names the same way.
void Fill(GameObject* root, const Creative& c) {
  // An empty sprite name hides the picture instead of leaving an image with nothing to show.
  // Unlike SetText, this relies on the object named "Picture" having an Image, as the component
  // isn't checked.
  if (GameObject* g = root->Find("Picture")) {
    auto* image = g->GetComponent<ui::Image>();
    image->sprite = c.sprite;
    g->SetActive(!c.sprite.empty());
  }
  SetText(root, "Headline", c.headline);
  SetText(root, "Body", c.body);
  SetText(root, "CallToAction/Label", c.callToAction);
}

ui::Image* Picture(GameObject* parent, glm::vec2 anchor, glm::vec2 size, glm::vec2 position) {
  ui::Image* picture = ui::MakeImage(parent, "Picture");
  picture->preserveAspect = true;
  picture->raycastTarget = false;
  Place(picture, anchor, size, position);
  return picture;
}

}  // namespace

// ---- banner views ----

GameObject* MakeBannerObject(GameObject* overlay, AdSize size, AdPosition position) {
  // The exact float comparison works for sizes taken from MediumRectangle() itself. A size that
  // differs at all is laid out as a full-width strip.
  bool rectangle = size.width == AdSize::MediumRectangle().width && size.height == AdSize::MediumRectangle().height;
  GameObject* root = ui::MakeRect(overlay, rectangle ? "AdRectangle" : "AdBanner");
  auto* card = root->AddComponent<ui::Image>();
  card->color = ui::theme::Rgba(palette::Panel);
  ui::RectTransform* rt = RectOf(root);
  if (rectangle) {
    // TopLeft alone selects the upper corner; the other positions put the rectangle at the bottom
    // left.
    glm::vec2 corner = position == AdPosition::TopLeft ? glm::vec2(0, 1) : glm::vec2(0, 0);
    rt->Place(corner, {size.width, size.height});
    Picture(root, {0.5f, 1.f}, {280, 130}, {0, -12});
    TextAt(root, "Headline", "", TextStyle::Button, {0.5f, 1.f}, {284, 34}, {0, -146})->fontSize = 22;
    TextAt(root, "Body", "", TextStyle::Small, {0.5f, 1.f}, {284, 26}, {0, -178})->fontSize = 16;
    CallToAction(root, {0.5f, 0.f}, {180, 36}, {0, 8});
    AdBadge(root, {0.f, 1.f}, {6, -6});
  } else {
    // The same y serves as anchor and pivot, so the strip sits flush with its edge and grows
    // inwards. Its width comes from the anchors spanning 0 to 1 with a zero sizeDelta.x, so
    // size.width isn't used here, only the height.
    float y = position == AdPosition::Top ? 1.f : 0.f;
    rt->SetAnchors({0, y}, {1, y});
    rt->pivot = {0.5f, y};
    rt->sizeDelta = {0, size.height};
    rt->anchoredPosition = {0, 0};
    float h = size.height;
    // The parts scale with the strip's height. At h = 60 the picture is 80×50 at x = 56, clear of
    // the badge, and the texts start at 80 + 72 = 152, which leaves a gap of 16 after the picture.
    Picture(root, {0.f, 0.5f}, {(h - 10) * 1.6f, h - 10}, {56, 0});
    TextAt(root, "Headline", "", TextStyle::Button, {0.f, 0.5f}, {600, h * 0.45f}, {(h - 10) * 1.6f + 72, h * 0.2f},
           ui::HAlign::Left)->fontSize = 24;
    TextAt(root, "Body", "", TextStyle::Small, {0.f, 0.5f}, {600, h * 0.35f}, {(h - 10) * 1.6f + 72, -h * 0.22f},
           ui::HAlign::Left);
    // The pill keeps 10 units free above and below until it reaches its full height: h = 60 gives
    // 40, and from h = 76 upwards it stays at 56.
    CallToAction(root, {1.f, 0.5f}, {200, std::min(56.f, h - 20)}, {-20, 0});
    AdBadge(root, {0.f, 0.5f}, {6, 0});
  }
  // Starts hidden because its texts are still empty until FillBanner is called.
  root->SetActive(false);
  return root;
}

void FillBanner(GameObject* banner, const Creative& creative) { Fill(banner, creative); }

// ---- the full-screen presentation ----

Presentation::Presentation(AdSdk& sdk, std::shared_ptr<AdCore> core, std::function<void(Reward)> onReward)
    : sdk_(sdk), core_(std::move(core)), onReward_(std::move(onReward)), rewarded_(core_->format == AdFormat::Rewarded) {
  // rewarded_ is read from core_, not from the parameter, which has been moved from by then. This
  // needs core_ to be non-null and declared before rewarded_ in the class.
  const NetworkProfile& p = sdk_.profile();
  length_ = rewarded_ ? p.rewardedDuration : p.interstitialCloseAfter;
  GameObject* root = ui::MakeRect(sdk_.Overlay(), rewarded_ ? "AdRewarded" : "AdInterstitial");
  RectOf(root)->Stretch();
  root->AddComponent<ui::Image>()->color = {0.02f, 0.03f, 0.06f, 1.f};  // takes every touch
  root_ = root;

  GameObject* card = ui::MakePanel(root, "Creative");
  Place(card, {0.5f, 0.5f}, {760, 560}, {0, -10});
  Picture(card, {0.5f, 1.f}, {640, 320}, {0, -30});
  TextAt(card, "Headline", "", TextStyle::Title, {0.5f, 0.f}, {700, 56}, {0, 150});
  TextAt(card, "Body", "", TextStyle::Body, {0.5f, 0.f}, {700, 36}, {0, 104});
  CallToAction(card, {0.5f, 0.f}, {280, 64}, {0, 26});
  Fill(card, core_->creative);
  AdBadge(root, {0.f, 1.f}, {24, -24});

  countdown_ = TextAt(root, "AdCountdown", "", TextStyle::Number, {1.f, 1.f}, {320, 50}, {-112, -28}, ui::HAlign::Right);
  countdown_->fontSize = 24;
  ui::Button* close = ui::MakeIconButton(root, "AdClose", "cross");
  Place(close, {1.f, 1.f}, {72, 72}, {-24, -16});
  // The listeners capture this, so the buttons must not outlive the presentation; the destructor
  // destroys the whole tree for that reason.
  close->onClick.AddListener([this] { PressClose(); });
  close_ = close->gameObject();
  // A rewarded ad can be left from the start, at the price of the question below. For an
  // interstitial, Tick turns the button on when the countdown ends.
  close_->SetActive(rewarded_);
  // A video's close asks first; an interstitial's shows after its countdown, and Enter takes it.
  if (!rewarded_) ui::FocusFirst(root, {close});

  if (rewarded_) {
    ui::Image* bar = ui::MakeImage(root, "AdProgress", "", ui::theme::Reward);
    bar->type = ui::ImageType::Filled;
    bar->fillAmount = 0;
    RectOf(bar)->SetAnchors({0, 0}, {1, 0});
    RectOf(bar)->pivot = {0.5f, 0.f};
    RectOf(bar)->sizeDelta = {0, 8};
    RectOf(bar)->anchoredPosition = {0, 0};

    GameObject* confirm = ui::MakeRect(root, "AdConfirm");
    RectOf(confirm)->Stretch();
    confirm->AddComponent<ui::Image>()->color = ui::theme::Backdrop;
    GameObject* window = ui::MakePanel(confirm, "Window");
    Place(window, {0.5f, 0.5f}, {600, 300});
    TextAt(window, "Title", "Close the video?", TextStyle::Heading, {0.5f, 1.f}, {540, 50}, {0, -30});
    ui::Text* message = TextAt(window, "Message", "Close now and you lose the reward.", TextStyle::Body, {0.5f, 0.5f},
                               {520, 60}, {0, 10});
    message->wrap = true;
    ui::Button* resume = ui::MakeButton(window, "AdResume", "Resume video", ButtonKind::Primary);
    Place(resume, {0.5f, 0.f}, {250, 64}, {-135, 30});
    // Resuming takes the same path as the back key, which withdraws the question while it is open.
    resume->onClick.AddListener([this] { OnBack(); });
    ui::Button* leave = ui::MakeButton(window, "AdConfirmClose", "Close video", ButtonKind::Secondary);
    Place(leave, {0.5f, 0.f}, {250, 64}, {135, 30});
    leave->onClick.AddListener([this] { OnAccept(); });
    // The focus starts on the harmless choice, so a key pressed in passing doesn't forfeit the
    // reward.
    ui::FocusFirst(confirm, {resume});
    confirm->SetActive(false);
    confirm_ = confirm;
  }
  // Sets the texts and the close button before the first frame; it must come last, since it uses
  // the objects made above. With a zero length a rewarded ad earns its reward right here, and an
  // interstitial can be closed at once.
  Tick(0);
}

Presentation::~Presentation() {
  if (GameObject* g = root_.get()) Destroy(g);
}

// Time stands still while the question is open, so the reward can't be earned behind it and its
// warning stays true. Clamping to length_ makes the end exact and keeps the progress bar from
// passing 1.
void Presentation::Tick(double realSeconds) {
  if (!confirming_ && !earned_) elapsed_ = std::min(length_, elapsed_ + realSeconds);
  // Rounds up, so the count reaches 0 only at the end. The small subtraction absorbs
  // floating-point error: a remainder of 3.0000000001 s shows 3, not 4.
  int left = static_cast<int>(std::ceil(length_ - elapsed_ - 1e-9));
  if (rewarded_) {
    // Earning comes before the text is set, so the same tick already reads "Reward earned".
    if (!earned_ && elapsed_ >= length_) Earn();
    countdown_->SetText(earned_ ? "Reward earned" : fmt::format("Reward in {} s", left));
    if (GameObject* bar = root_->Find("AdProgress"))
      bar->GetComponent<ui::Image>()->fillAmount = length_ > 0 ? static_cast<float>(elapsed_ / length_) : 1.f;
  } else {
    bool open = elapsed_ >= length_;
    close_->SetActive(open);
    countdown_->gameObject()->SetActive(!open);
    countdown_->SetText(fmt::format("Close in {}", left));
  }
}

// Tick calls this only while earned_ is false, so the reward is granted at most once. The job owns
// the callback and a copy of the reward and doesn't refer to the presentation, which may be gone
// when it runs.
void Presentation::Earn() {
  earned_ = true;
  Reward reward{sdk_.profile().rewardType, sdk_.profile().rewardAmount};
  // Delivered from the network's thread, as a real network's reward is.
  if (onReward_) sdk_.RunOnWorker([cb = std::move(onReward_), reward] { cb(reward); });
  // A moved-from std::function has an unspecified state, so it is cleared explicitly.
  onReward_ = nullptr;
}

// Closes without a question when nothing can be lost: an interstitial, or a reward already earned.
// Only a flag is set, because this runs inside the listener of a button that belongs to the tree
// to be destroyed.
void Presentation::PressClose() {
  if (!rewarded_ || earned_) {
    closeRequested_ = true;
    return;
  }
  confirming_ = true;
  confirm_->SetActive(true);
}

// Back withdraws an open question, otherwise acts as the close button if that is showing. During
// an interstitial's countdown it does nothing.
void Presentation::OnBack() {
  if (confirming_) {
    confirming_ = false;
    confirm_->SetActive(false);
  } else if (close_->activeSelf()) {
    PressClose();
  }
}

void Presentation::OnAccept() {
  // confirming_ stays true, so the clock remains stopped until the ad is taken down.
  if (confirming_) closeRequested_ = true;  // closed early: no reward
}

// ---- the inspector ----

GameObject* MakeInspector(GameObject* overlay, std::function<void()> onClose) {
  GameObject* root = ui::MakeBackdrop(overlay, "AdInspector");
  GameObject* window = ui::MakePanel(root, "Window");
  Place(window, {0.5f, 0.5f}, {1100, 620});
  TextAt(window, "Title", "Ad inspector", TextStyle::Heading, {0.5f, 1.f}, {1000, 50}, {0, -24});
  ui::Text* lines = TextAt(window, "AdInspectorLines", "", TextStyle::Small, {0.5f, 1.f}, {1020, 440}, {0, -86},
                           ui::HAlign::Left);
  lines->vAlign = ui::VAlign::Top;
  // RefreshInspector aligns its columns by padding with spaces, which needs a fixed-width face.
  lines->face = FontFace::MonoBold;
  lines->fontSize = 17;
  ui::Button* close = ui::MakeButton(root->Find("Window"), "AdInspectorClose", "Close", ButtonKind::Primary);
  Place(close, {0.5f, 0.f}, {220, 64}, {0, 24});
  // The button only calls onClose; removing the inspector is up to the caller.
  close->onClick.AddListener(std::move(onClose));
  ui::FocusFirst(root, {close});
  return root;
}

namespace {
// A value never set shows as "-", which keeps it distinct from an explicit false.
std::string Opt(const std::optional<bool>& v) { return v ? (*v ? "true" : "false") : "-"; }
std::string Opt(const std::optional<OptStatus>& v) {
  return v ? (*v == OptStatus::OptedIn ? "opted in" : "opted out") : "-";
}
}  // namespace

// Rebuilds the whole text on each call. Units() returns a copy, so the loop doesn't walk the SDK's
// own list. The column widths are minimums: an ad unit id longer than 42 characters pushes the
// rest of its row to the right instead of being cut.
void RefreshInspector(GameObject* inspector, const AdSdk& sdk) {
  const NetworkProfile& p = sdk.profile();
  std::string text = fmt::format("Network profile: {} (seed {}), {}\n\n", p.name, p.seed,
                                 sdk.initialized() ? "initialised" : "not initialised");
  text += fmt::format("{:<13}{:<42}{:<9}{}\n", "FORMAT", "AD UNIT", "STATE", "LAST ERROR");
  auto units = sdk.Units();
  if (units.empty()) text += "(no ad units yet)\n";
  for (const auto& u : units)
    text += fmt::format("{:<13}{:<42}{:<9}{}\n", FormatName(u.format), u.adUnitId, StateName(u.state), u.lastError);
  const auto& a = sdk.adapterA;
  const auto& b = sdk.adapterB;
  text += fmt::format("\nAdapter A: has-user-consent {}, do-not-sell {}, age-restricted {}\n", Opt(a.hasUserConsent),
                      Opt(a.doNotSell), Opt(a.isAgeRestrictedUser));
  text += fmt::format("Adapter B: consent {} (version {}), CCPA {}\n", Opt(b.consentStatus),
                      b.consentMessageVersion.empty() ? "-" : b.consentMessageVersion, Opt(b.ccpaStatus));
  // consent() has no const overload, hence the cast; it is used here just to ask for the status.
  auto& consent = const_cast<AdSdk&>(sdk).consent();
  text += fmt::format("Consent: {}", ConsentStatusName(consent.GetConsentStatus()));
  SetText(inspector, "Window/AdInspectorLines", text);
}

// ---- the consent form ----

GameObject* MakeConsentForm(GameObject* overlay, const ConsentFormLook& look, std::function<void(bool)> onAnswer) {
  GameObject* root = ui::MakeBackdrop(overlay, "ConsentForm");
  if (look.opaqueBackdrop) root->GetComponent<ui::Image>()->color.a = 1.f;
  GameObject* window = ui::MakePanel(root, "Window");
  glm::vec2 frame{look.frameWidth, look.frameHeight};
  // A positive frameTop hangs the window that far below the top edge, so 60 places it at y = -60;
  // zero or less centres it.
  if (look.frameTop > 0) Place(window, {0.5f, 1.f}, frame, {0, -look.frameTop});
  else Place(window, {0.5f, 0.5f}, frame);
  TextAt(window, "Title", "Your privacy", TextStyle::Title, {0.5f, 1.f}, {frame.x - 64, 60}, {0, -28});
  ui::Text* step = TextAt(window, "ConsentStep", look.stepCaption, TextStyle::Body, {1.f, 1.f}, {140, 30}, {-92, -24},
                          ui::HAlign::Right);
  step->color = ui::theme::TextSecondary;
  // Without a caption the step text is hidden.
  step->gameObject()->SetActive(!look.stepCaption.empty());
  ui::Text* body = TextAt(window, "Message",
                          "We and our ad partners would like to use data from this device to show you ads that "
                          "suit you and to measure them. You can change your mind at any time in the settings.",
                          TextStyle::Body, {0.5f, 0.5f}, {680, 150}, {0, 20});
  body->wrap = true;
  ui::Button* accept = ui::MakeButton(window, "ConsentAccept", "Accept", ButtonKind::Primary);
  Place(accept, {0.5f, 0.f}, {260, 64}, {150, 40});
  // Each listener holds its own copy of onAnswer, which must not be empty, as calling an empty
  // std::function throws. Neither one removes the form, so that is left to the callback's side.
  accept->onClick.AddListener([onAnswer] { onAnswer(true); });
  ui::Button* reject = ui::MakeButton(window, "ConsentReject", "Reject", ButtonKind::Secondary);
  Place(reject, {0.5f, 0.f}, {260, 64}, {-150, 40});
  reject->onClick.AddListener([onAnswer] { onAnswer(false); });
  ui::FocusFirst(root, {reject});  // no consent is given by a key pressed in passing
  return root;
}

}  // namespace sc::adsdk
