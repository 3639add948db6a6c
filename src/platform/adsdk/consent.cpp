/*
 * Keeps the user's yes or no to ad consent and derives a status from it. The constructor restores
 * only the stored answer; the status stays Unknown until Update weighs that answer against the
 * network profile. LoadConsentForm hands out a form only once an Update has gone through and the
 * profile has one. Show puts up the modal, whose buttons lead through Answer to the status and the
 * file. Callers get their results through RunOnWorker, not by a direct call from these methods.
 */
#include "platform/adsdk/consent.h"

#include "platform/adsdk/ad_sdk.h"
#include "platform/adsdk/ad_views.h"
#include "platform/files/files.h"
#include "platform/log/log.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace sc::adsdk {
namespace {
constexpr size_t kMaxFileBytes = 4096;  // the answer is one small object
}  // namespace

const char* ConsentStatusName(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::Unknown: return "unknown";
    case ConsentStatus::NotRequired: return "not required";
    case ConsentStatus::Required: return "required";
    case ConsentStatus::Obtained: return "obtained";
  }
  return "?";
}

std::string FormError::ToString() const { return fmt::format("Consent error {}: {}", code, message); }

ConsentService::ConsentService(AdSdk& sdk, std::filesystem::path dataDir) : sdk_(sdk), dataDir_(std::move(dataDir)) {
  files::FileError error;
  auto text = files::ReadRegular(file(), kMaxFileBytes, error);
  if (!text) {
    // A missing file just means nobody has answered yet, so only other read failures are logged.
    if (!error.absent) Log::Error("AdSdk: cannot read {} ({}); consent will be asked again", file().string(), error.why);
    return;
  }
  try {
    auto j = nlohmann::json::parse(*text);
    // A missing "accepted" or one that is not a boolean throws here, which leaves accepted_ empty,
    // as if never asked.
    accepted_ = j.at("accepted").get<bool>();
  } catch (const std::exception& e) {
    // A damaged answer is asked again rather than guessed.
    Log::Error("AdSdk: {} is damaged ({}); consent will be asked again", file().string(), e.what());
  }
}

// On a profile error nothing but `error` is set: status and form availability keep what an earlier
// Update gave them.
void ConsentService::Update(const ConsentRequestParameters& parameters,
                            std::function<void(std::optional<FormError>)> done) {
  const NetworkProfile& p = sdk_.profile();
  std::optional<FormError> error;
  if (!p.consentError.empty()) {
    error = FormError{2, p.consentError};
  } else {
    const auto& debug = parameters.debugSettings;
    const auto& ids = debug.testDeviceHashedIds;
    bool testDevice = std::find(ids.begin(), ids.end(), p.deviceHashedId) != ids.end();
    bool eea = p.insideEea;
    // The debug geography replaces the profile's only on a listed device: with insideEea false and
    // EEA set, a listed device gets Required and an unlisted one NotRequired.
    if (testDevice && debug.geography != DebugGeography::Disabled) eea = debug.geography == DebugGeography::EEA;
    if (!testDevice) Log::Info("AdSdk: to debug consent on this device, add the test device id {}", p.deviceHashedId);
    updated_ = true;
    formAvailable_ = p.consentFormAvailable;
    // This tests whether an answer exists, not what it was: a stored rejection gives Obtained too.
    if (accepted_) status_ = ConsentStatus::Obtained;
    else status_ = eea ? ConsentStatus::Required : ConsentStatus::NotRequired;
  }
  sdk_.RunOnWorker([done = std::move(done), error] { done(error); });
}

bool ConsentService::IsConsentFormAvailable() const { return updated_ && formAvailable_; }
ConsentStatus ConsentService::GetConsentStatus() const { return status_; }

void ConsentService::LoadConsentForm(
    std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) {
  std::shared_ptr<ConsentForm> form;
  std::optional<FormError> error;
  if (!IsConsentFormAvailable()) error = FormError{1, "No consent form is available; update the consent information first."};
  else form = std::make_shared<ConsentForm>(*this);
  sdk_.RunOnWorker([done = std::move(done), form, error] { done(form, error); });
}

void ConsentService::Reset() {
  std::error_code ec;
  std::filesystem::remove(file(), ec);
  accepted_.reset();
  status_ = ConsentStatus::Unknown;
  updated_ = false;
  formAvailable_ = false;
  Log::Info("AdSdk: consent information reset");
}

void ConsentService::Answer(bool accept) {
  accepted_ = accept;
  status_ = ConsentStatus::Obtained;
  std::string why;
  // Memory is already updated, so if the write fails the answer still holds for this run.
  if (!files::ReplaceAtomically(file(), {nlohmann::json{{"accepted", accept}}.dump() + "\n"}, files::Sync::Durable,
                                why))
    Log::Error("AdSdk: cannot write {}: {}", file().string(), why);
}

void ConsentForm::Show(std::function<void(std::optional<FormError>)> done) {
  AdSdk& sdk = service_.sdk_;
  if (GameObject* open = sdk.Overlay()->Find("ConsentForm"); open && !open->destroyed()) {
    sdk.RunOnWorker([done = std::move(done)] { done(FormError{3, "A consent form is already showing."}); });
    return;
  }
  // Shared, because std::function may copy the callback: all copies see one flag, and a second
  // press does nothing.
  auto answered = std::make_shared<bool>(false);
  // The service, not this form: the caller may let go of the form while it is up.
  MakeConsentForm(sdk.Overlay(), look, [service = &service_, &sdk, answered, done = std::move(done)](bool accept) {
    if (*answered) return;
    *answered = true;
    // The answer is recorded before `done` is queued, so the caller finds the new status when it
    // runs.
    service->Answer(accept);
    if (GameObject* form = sdk.Overlay()->Find("ConsentForm")) Destroy(form);
    sdk.RunOnWorker([done] { done(std::nullopt); });
  });
}

}  // namespace sc::adsdk
