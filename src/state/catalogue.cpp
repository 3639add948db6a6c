/*
 * Turns the JSON catalogues into shared objects and keeps the player's progress in the
 * PreferenceStore. The Parse functions check a file's fields as it is loaded; the Instance methods
 * go through Find, which holds the result for the engine's run, while ContentFault reads through
 * Read to get a reason as text instead of a log line. Stored indexes pass through InRange when
 * read, so the setters write them as given. Purchases and completions group their writes in a
 * Transaction, and cash changes go through AddCash so that listeners hear of them.
 */
#include "state/catalogue.h"

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/vehicle/car_template.h"
#include "state/cash.h"
#include "state/ghost_run.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace sc {
namespace {

// Cached after the first success; looked up again while absent. An absent catalogue is
// reported once (a malformed one also has the store's line naming the field).
template <class T>
struct Cached {
  std::shared_ptr<T> asset;
  bool reported = false;
};

std::string CatalogueFile(const char* name) {
  return (ResourceStore::ContentDir() / "resources" / (std::string(name) + ".json")).string();
}

// The catalogue `name` in `asset`, or why it can't be had.
template <class T>
std::string Read(const char* name, std::shared_ptr<T>& asset) {
  std::string error;
  // Goes to the store directly, leaving Find's cache and its reported flag untouched.
  asset = ResourceStore::Load<T>(name, error);
  if (asset || !error.empty()) return error;
  // With neither an asset nor an error, a file that exists is reported as having the wrong kind,
  // and otherwise as missing. The error_code overload keeps a failed file check from throwing.
  std::error_code ec;
  if (std::filesystem::is_regular_file(CatalogueFile(name), ec))
    return fmt::format("{}: field 'kind': expected \"{}\"", CatalogueFile(name), name);
  return fmt::format("{}: missing", CatalogueFile(name));
}

// The catalogues found and the stored values reported in one run: the engine's, so the next run
// reads the files anew.
struct Catalogues {
  Cached<S_AllLevels> levels;
  Cached<S_AllCars> cars;
  Cached<S_MyResources> resources;
  Cached<S_AllAudioClips> clips;
  std::map<std::string, int> reportedOutOfRange;  // by key, the value last reported
};

// Without an engine (tools reading the content) nothing is kept.
Catalogues* catalogues() { return Engine::Exists() ? &Engine::Current().Service<Catalogues>() : nullptr; }

template <class T>
std::shared_ptr<T> Find(Cached<T> Catalogues::*which, const char* name) {
  // Stands in for the cache when there is no engine: it dies with the call, so each call loads
  // again and may report again.
  Cached<T> unkept;
  Cached<T>& cache = catalogues() ? catalogues()->*which : unkept;
  if (!cache.asset) cache.asset = ResourceStore::Load<T>(name);
  if (!cache.asset && !cache.reported) {
    cache.reported = true;
    Log::Error("{}: the {} catalogue is missing or damaged", CatalogueFile(name), name);
  }
  return cache.asset;
}

// A stored index outside what the content offers (a save edited by hand, a car removed by an
// update) reads as the nearest valid one; logged once per stored value.
int InRange(const char* key, int value, int lo, int hi) {
  // An empty range, such as 0 to -1 when the build has no levels, leaves the value as it is;
  // std::clamp needs lo <= hi.
  if (hi < lo || (value >= lo && value <= hi)) return value;
  int fixed = std::clamp(value, lo, hi);
  std::map<std::string, int> unkept;
  auto& reported = catalogues() ? catalogues()->reportedOutOfRange : unkept;
  // try_emplace leaves an existing entry alone, so a repeat of the same value stays quiet. With a
  // range of 0 to 9, a stored 12 reads as 9 and is logged once; a later 15 is logged again. The
  // store itself isn't corrected.
  auto [it, fresh] = reported.try_emplace(key, value);
  if (fresh || it->second != value) {
    it->second = value;
    Log::Error("prefs: stored '{}' is {}, outside {} to {}; using {}", key, value, lo, hi, fixed);
  }
  return fixed;
}

std::vector<std::string> Strings(const ContentReader& r, const char* key) {
  std::vector<std::string> out;
  for (const auto& e : r.Array(key)) out.push_back(e.String());
  return out;
}

// The garage's bars fill from 0 to 1.
float Rating(const ContentReader& d, const char* key) {
  float v = d.Float(key);
  if (v < 0.f || v > 1.f) d.Fail(key, fmt::format("must be between 0 and 1, found {}", v));
  return v;
}

std::shared_ptr<Resource> ParseAllCars(const ContentReader& r) {
  auto cars = std::make_shared<S_AllCars>();
  cars->vehicle_cars = Strings(r, "vehicle_cars");
  for (size_t i = 0; i < cars->vehicle_cars.size(); ++i)
    if (!VehicleTemplates::IsTemplateName(cars->vehicle_cars[i]))
      r.Fail(fmt::format("vehicle_cars[{}]", i), "expected a car template name (letters, digits, '_' and '-')");
  for (const auto& e : r.Array("CarPrices")) {
    int price = e.Int();
    if (price < 0 || price > S_AllCars::kMaxCarPrice)
      e.Fail(fmt::format("must be between 0 and {}, found {}", S_AllCars::kMaxCarPrice, price));
    cars->CarPrices.push_back(price);
  }
  for (const auto& d : r.Array("carDescriptions")) {
    S_CarDescription c;
    c.Speed = Rating(d, "Speed");
    c.Acceleration = Rating(d, "Acceleration");
    c.Handling = Rating(d, "Handling");
    c.Grip = Rating(d, "Grip");
    c.Brake = Rating(d, "Brake");
    c.CarName = d.String("CarName");
    cars->carDescriptions.push_back(std::move(c));
  }
  cars->CarOwnershipKeys = Strings(r, "CarOwnershipKeys");
  // The template list sets the expected length. Other methods index the price and key arrays with
  // the same car index, so a shorter one would put a car out of their reach.
  size_t n = cars->vehicle_cars.size();
  if (n == 0) r.Fail("vehicle_cars", "at least the starter car is needed");
  if (cars->CarPrices.size() != n || cars->carDescriptions.size() != n || cars->CarOwnershipKeys.size() != n)
    r.Fail("the four car arrays must have one entry per car");
  // Ownership keys must not collide with each other or with the game's own keys.
  std::set<std::string> keys{"cash", "currentLevel", "unlockedLevels", "currentCar", "MusicVolume", "SFXVolume",
                             "privacyPolicy", "RateUs", "mobileController"};
  // insert(k).second is false for a key already in the set, so one pass finds both repeats and the
  // names above. A car sharing "cash" would count as bought whenever there is money, and buying it
  // would set the cash to 1. Star keys end in a level number, hence the prefix test.
  for (const auto& k : cars->CarOwnershipKeys)
    if (!keys.insert(k).second || k.rfind("StarsEarned", 0) == 0) r.Fail("CarOwnershipKeys", "key '" + k + "' is not unique");
  return cars;
}

std::shared_ptr<Resource> ParseAllLevels(const ContentReader& r) {
  auto levels = std::make_shared<S_AllLevels>();
  levels->levelButtonTemplate = r.String("levelButtonTemplate");
  levels->levelButtonTemplate2 = r.String("levelButtonTemplate2");
  return levels;
}

std::shared_ptr<Resource> ParseMyResources(const ContentReader& r) {
  auto res = std::make_shared<S_MyResources>();
  res->CountdownSprites = Strings(r, "CountdownSprites");
  res->CarButtonSprite = Strings(r, "CarButtonSprite");
  res->rateUsPanel = r.String("rateUsPanel");
  res->tryNewCarPanel = r.String("tryNewCarPanel");
  return res;
}

std::shared_ptr<Resource> ParseAudioClips(const ContentReader& r) {
  auto clips = std::make_shared<S_AllAudioClips>();
  clips->MusicAudioClips = Strings(r, "MusicAudioClips");
  clips->AudioClips = Strings(r, "AudioClips");
  if (clips->MusicAudioClips.size() < 2) r.Fail("MusicAudioClips", "the menu track and at least one mission track");
  return clips;
}

// Several may register, but BuyCar calls only the newest.
Registry<std::function<void(int)>> gNotEnoughMoney;

}  // namespace

// Stops at the first fault, checking the catalogues before the car templates, because the template
// names come from S_AllCars. Every car's template is loaded here, so a damaged one is found before
// that car is chosen.
std::string ContentFault() {
  std::shared_ptr<S_AllLevels> levels;
  std::shared_ptr<S_AllCars> cars;
  std::shared_ptr<S_MyResources> resources;
  if (std::string fault = Read("S_AllLevels", levels); !fault.empty()) return fault;
  if (std::string fault = Read("S_AllCars", cars); !fault.empty()) return fault;
  if (std::string fault = Read("S_MyResources", resources); !fault.empty()) return fault;
  for (const std::string& name : cars->vehicle_cars) {
    try {
      VehicleTemplates::Load(name);
    } catch (const ContentError& e) {
      // The message is copied into the returned string before the exception goes away.
      return e.what();
    }
  }
  // The store shows a card for every car but the starter one.
  if (resources->CarButtonSprite.size() + 1 != cars->vehicle_cars.size())
    return fmt::format("{}: field 'CarButtonSprite': needs one picture per car after the first, {}, found {}",
                       CatalogueFile("S_MyResources"), cars->vehicle_cars.size() - 1, resources->CarButtonSprite.size());
  return "";
}

// The kind names are the same strings that Find and Read ask for. The reset also clears the
// reported flags, so a catalogue that is still absent is logged again.
void RegisterCatalogueKinds() {
  ResourceStore::RegisterKind("S_AllLevels", ParseAllLevels);
  ResourceStore::RegisterKind("S_AllCars", ParseAllCars);
  ResourceStore::RegisterKind("S_MyResources", ParseMyResources);
  ResourceStore::RegisterKind("S_AllAudioClips", ParseAudioClips);
  // Kinds read anew mean catalogues read anew.
  if (Catalogues* run = catalogues()) *run = {};
}

std::shared_ptr<S_AllLevels> S_AllLevels::Instance() { return Find(&Catalogues::levels, "S_AllLevels"); }
std::shared_ptr<S_AllCars> S_AllCars::Instance() { return Find(&Catalogues::cars, "S_AllCars"); }
std::shared_ptr<S_MyResources> S_MyResources::Instance() { return Find(&Catalogues::resources, "S_MyResources"); }
std::shared_ptr<S_AllAudioClips> S_AllAudioClips::Instance() {
  return Find(&Catalogues::clips, "S_AllAudioClips");
}

// ---- levels ----

int S_AllLevels::TotalLevels() const { return SceneLoader::sceneCountInBuildSettings() - 5; }
// Level numbers start at 0 while the unlocked count starts at 1: with 10 levels this gives 0 to 9
// and PP_UnlockedLevels 1 to 10.
int S_AllLevels::PP_CurrentLevelNumber() const {
  return InRange("currentLevel", PreferenceStore::GetInt("currentLevel", 0), 0, TotalLevels() - 1);
}
void S_AllLevels::PP_CurrentLevelNumber(int level) const { PreferenceStore::SetInt("currentLevel", level); }
int S_AllLevels::PP_UnlockedLevels() const {
  return InRange("unlockedLevels", PreferenceStore::GetInt("unlockedLevels", 1), 1, TotalLevels());
}
void S_AllLevels::PP_UnlockedLevels(int count) const { PreferenceStore::SetInt("unlockedLevels", count); }
int S_AllLevels::TotalStarsEarned(int n) const { return PreferenceStore::GetInt("StarsEarned" + std::to_string(n), 0); }
void S_AllLevels::SetTotalStars(int n, int stars) const {
  PreferenceStore::SetInt("StarsEarned" + std::to_string(n), stars);
}

float S_AllLevels::BestTime(int n) const { return PreferenceStore::GetFloat("BestTime" + std::to_string(n), 0.f); }
void S_AllLevels::SetBestTime(int n, float seconds) const {
  PreferenceStore::SetFloat("BestTime" + std::to_string(n), seconds);
}

// n counts from 0, so the last unlocked level is unlocked - 1. With 3 unlocked, finishing n = 2
// makes it 4, and replaying n = 1 changes nothing.
void S_AllLevels::UnlockNext(int n) const {
  int unlocked = PP_UnlockedLevels();
  if (unlocked < TotalLevels() && unlocked == n + 1) PP_UnlockedLevels(unlocked + 1);
}

bool S_AllLevels::SaveCompletion(int n, int reward, float runTime, const GhostRun& ghost) const {
  // Must be read before SetBestTime below replaces it. Written as !(before > 0) the test also
  // takes in NaN. An equal time is not a best: against 42.5, a run of 42.5 leaves the record and
  // its ghost alone.
  float before = BestTime(n);
  // A stored time that is no time (0, negative, damaged) is no best to beat.
  bool best = !(before > 0.f) || runTime < before;
  if (best) {
    // An empty path costs only the ghost; the progress below is still saved.
    std::filesystem::path file = ghost_file::For(n);
    if (file.empty()) Log::Error("ghost: no data dir; the ghost of level {} is not saved", n + 1);
    else ghost_file::Save(file, n, ghost);
  }
  PreferenceStore::Transaction completion;
  // Cash listeners are called from inside this, before the commit.
  AddCash(reward);
  SetTotalStars(n, 3);
  UnlockNext(n);
  if (best) SetBestTime(n, runTime);
  completion.Commit();
  return best;
}

// Sets levelNumber as well as returning the path. All levels of the player's own share kOwnLevel
// and are told apart by the key in the file name.
std::filesystem::path S_AllLevels::CurrentGhostFile(int& levelNumber) const {
  if (playingOwn) {
    levelNumber = ghost_file::kOwnLevel;
    return ghost_file::ForOwn(playingOwn->key);
  }
  levelNumber = PP_CurrentLevelNumber();
  return ghost_file::For(levelNumber);
}

float S_AllLevels::OwnBestTime(const std::string& key) { return PreferenceStore::GetFloat("OwnBestTime_" + key, 0.f); }

// playingOwn must be set, as it is dereferenced unchecked. A run that is no best returns before
// anything is written; otherwise the ghost goes first and the time after it, and that single value
// needs no Transaction.
bool S_AllLevels::SaveOwnCompletion(float runTime, const GhostRun& ghost) const {
  const std::string& key = playingOwn->key;
  float before = OwnBestTime(key);
  bool best = !(before > 0.f) || runTime < before;
  if (!best) return false;
  std::filesystem::path file = ghost_file::ForOwn(key);
  if (file.empty()) Log::Error("ghost: no data dir; the ghost of {} is not saved", playingOwn->name);
  else ghost_file::Save(file, ghost_file::kOwnLevel, ghost);
  PreferenceStore::SetFloat("OwnBestTime_" + key, runTime);
  return true;
}

// ---- cars ----

int S_AllCars::PP_CurrentCar() const {
  return InRange("currentCar", PreferenceStore::GetInt("currentCar", 0), 0, static_cast<int>(vehicle_cars.size()) - 1);
}
void S_AllCars::PP_CurrentCar(int index) const { PreferenceStore::SetInt("currentCar", index); }
// The index is already clamped, and ParseAllCars refuses an empty list, so at() finds an entry.
const std::string& S_AllCars::CurrentCarTemplate() const { return vehicle_cars.at(PP_CurrentCar()); }
bool S_AllCars::IsCarBought(int index) const { return PreferenceStore::GetInt(CarOwnershipKeys.at(index), 0) != 0; }

Registration S_AllCars::RegisterNotEnoughMoney(std::function<void(int missing)> tell) {
  return gNotEnoughMoney.Add(std::move(tell));
}

bool S_AllCars::BuyCar(int index, bool withCash) const {
  if (withCash) {
    int cost = CarPrices.at(index);
    // Cash equal to the price is enough and leaves 0. With 3200 against a price of 5000, the
    // listener is told 1800 and nothing is stored.
    if (int cash = Cash(); cash < cost) {
      if (const auto* tell = gNotEnoughMoney.newest()) (*tell)(cost - cash);
      return false;
    }
    // Payment, ownership and selection belong together: committed apart, an interruption could
    // take the money without giving the car.
    PreferenceStore::Transaction paid;
    AddCash(-cost);
    PreferenceStore::SetInt(CarOwnershipKeys.at(index), 1);
    PP_CurrentCar(index);
    paid.Commit();
    return true;
  }
  // Without cash the car only becomes owned; the current car stays selected, so a caller that
  // wants the new one must set it.
  PreferenceStore::SetInt(CarOwnershipKeys.at(index), 1);
  return true;
}

}  // namespace sc
