#pragma once
// The ad network's consent service: it learns whether this device needs the user's consent,
// loads and shows the consent form (a modal with accept and reject) and keeps the answer in a
// file of its own in the data dir (ad_consent.json). Completions run on the network's worker
// thread, as the ad loads' do.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sc::adsdk {

class AdSdk;

enum class DebugGeography { Disabled, EEA, NotEEA };
struct ConsentDebugSettings {
  DebugGeography geography = DebugGeography::Disabled;
  std::vector<std::string> testDeviceHashedIds;  // the debug geography holds on these only
};
struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  ConsentDebugSettings debugSettings;
};

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
const char* ConsentStatusName(ConsentStatus status);

struct FormError {
  int code = 0;
  std::string message;
  std::string ToString() const;
};

class ConsentForm;

// How the host fits the form into its own screens; the defaults are the network's own.
struct ConsentFormLook {
  std::string stepCaption;  // e.g. where the form is one step of several; empty: none
  float frameWidth = 780, frameHeight = 440;
  float frameTop = 0;  // canvas units from the top of the screen to the frame; 0: centred
  bool opaqueBackdrop = false;  // hides what the host shows under the form
};

class ConsentService {
 public:
  ConsentService(AdSdk& sdk, std::filesystem::path dataDir);

  void Update(const ConsentRequestParameters& parameters, std::function<void(std::optional<FormError>)> done);
  bool IsConsentFormAvailable() const;
  ConsentStatus GetConsentStatus() const;
  // The user's stored answer: true accepted, false rejected, nullopt not asked yet.
  std::optional<bool> accepted() const { return accepted_; }
  void LoadConsentForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done);
  // Forgets the stored answer and the consent information (its file too).
  void Reset();

 private:
  friend class ConsentForm;
  void Answer(bool accept);
  std::filesystem::path file() const { return dataDir_ / "ad_consent.json"; }

  AdSdk& sdk_;
  std::filesystem::path dataDir_;
  ConsentStatus status_ = ConsentStatus::Unknown;
  bool formAvailable_ = false;
  bool updated_ = false;
  std::optional<bool> accepted_;
};

class ConsentForm {
 public:
  explicit ConsentForm(ConsentService& service) : service_(service) {}
  ConsentFormLook look;  // read by Show
  // Shows the modal; done runs once the user has answered (or with an error when the form
  // can't be shown now).
  void Show(std::function<void(std::optional<FormError>)> done);

 private:
  ConsentService& service_;
};

}  // namespace sc::adsdk
