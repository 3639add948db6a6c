#pragma once
// The catalogue assets: read-only content found by name in the ResourceStore, plus the
// accessors of the player's stored progress, which read and write the PreferenceStore on
// every call (nothing of the progress is held in memory).
#include "platform/core/object.h"
#include "platform/core/registration.h"
#include "platform/resources/resource_store.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sc {

struct GhostRun;

// The level catalogue. The levels themselves are the build's scenes from index 5 on.
struct S_AllLevels : Resource {
  static std::shared_ptr<S_AllLevels> Instance();

  std::string levelButtonTemplate;   // template names of the level grid's two button looks
  std::string levelButtonTemplate2;

  int TotalLevels() const;
  int PP_CurrentLevelNumber() const;
  void PP_CurrentLevelNumber(int level) const;
  int PP_UnlockedLevels() const;
  void PP_UnlockedLevels(int count) const;
  int TotalStarsEarned(int levelNumber) const;
  void SetTotalStars(int levelNumber, int totalStars) const;
  // Seconds from the end of the countdown to the finish of the level's fastest run; 0 when
  // it has none ("BestTime" followed by the level number).
  float BestTime(int levelNumber) const;
  void SetBestTime(int levelNumber, float seconds) const;
  // The level after n unlocked, when n is the last unlocked one and another follows.
  void UnlockNext(int levelNumber) const;
  // The progress a completion earns, saved as one: the reward paid, three stars for level n,
  // the next level unlocked and the run's time when it is the level's best. A best's ghost is
  // on disk before its time is committed, so a kill between them never leaves a best time
  // without its ghost. True for a best.
  bool SaveCompletion(int levelNumber, int reward, float runTime, const GhostRun& ghost) const;

  // A level of the player's own (My levels) being played: its file, its name, and the key its
  // best time and ghost are kept under, made from its content, so an edited level starts
  // afresh. While one is played no mission changes the campaign's progress, unlocks or cash.
  struct OwnLevel {
    std::filesystem::path file;
    std::string name, key;
  };
  static inline std::optional<OwnLevel> playingOwn;
  static float OwnBestTime(const std::string& key);  // 0 when it has none
  // The same as SaveCompletion for the level of one's own: only its best time and ghost.
  bool SaveOwnCompletion(float runTime, const GhostRun& ghost) const;
  // The ghost file and level number of the level the mission plays.
  std::filesystem::path CurrentGhostFile(int& levelNumber) const;
};

struct S_CarDescription {
  float Speed = 0, Acceleration = 0, Handling = 0, Grip = 0, Brake = 0;  // ratings 0..1
  std::string CarName;
};

// The car catalogue: four parallel arrays, entry i of each belongs to car i.
struct S_AllCars : Resource {
  static std::shared_ptr<S_AllCars> Instance();
  // Well within what cash can hold, so every car stays within reach of a player's savings.
  static constexpr int kMaxCarPrice = 10'000'000;

  std::vector<std::string> vehicle_cars;  // car template names (content/cars/<name>.json)
  std::vector<int> CarPrices;
  std::vector<S_CarDescription> carDescriptions;
  std::vector<std::string> CarOwnershipKeys;

  int PP_CurrentCar() const;
  void PP_CurrentCar(int index) const;
  const std::string& CurrentCarTemplate() const;
  bool IsCarBought(int index) const;
  // Makes the car owned, charging its price when withCash; false (and "Not Enough Money")
  // when the cash is short.
  bool BuyCar(int index, bool withCash) const;
  // Who tells the player "Not Enough Money" (the pop-up) and how much is missing, while the
  // Registration lives; the newest holds.
  static Registration RegisterNotEnoughMoney(std::function<void(int missing)> tell);
};

// Shared UI resources.
struct S_MyResources : Resource {
  static std::shared_ptr<S_MyResources> Instance();
  std::vector<std::string> CountdownSprites;  // sprite names, index = seconds left
  std::vector<std::string> CarButtonSprite;   // entry k shows car k + 1
  std::string rateUsPanel;                    // template names of the two mission prompts
  std::string tryNewCarPanel;
};

// The audio catalogue, by clip name.
struct S_AllAudioClips : Resource {
  static std::shared_ptr<S_AllAudioClips> Instance();
  std::vector<std::string> MusicAudioClips;  // 0: menu; 1 and up: missions in turn
  std::vector<std::string> AudioClips;       // one per AudioClipType value
};

// Registers the parsers of the four kinds with the ResourceStore.
void RegisterCatalogueKinds();

// Why the game can't start on the content: the first fault of the catalogues it can't run
// without (levels, cars, the shared UI resources) or of a car's template, as one line naming
// the file and field; "" when all of it reads. The sound catalogue is left out: without it
// the game runs silent.
std::string ContentFault();

}  // namespace sc
