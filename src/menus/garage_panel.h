#pragma once
// The car showroom of the menu: one exhibit per catalogue car, stepped through with a spark in
// the car's colour, its four bars and name, buying with cash and playing with the selected car.
#include "platform/core/object.h"
#include "platform/core/registration.h"

#include <glm/glm.hpp>

#include <vector>

namespace sc {

class OrbitCamera;
class ParticleSystem;

namespace ui {
class Image;
class Text;
}  // namespace ui

class GaragePanel : public Component {
 public:
  static inline Ref<GaragePanel> Instance;

  GameObject* panel = nullptr;  // named "GaragePanel": the back stack knows it by that name
  std::vector<GameObject*> Cars;
  GameObject* NextButton = nullptr;
  GameObject* PreviousButton = nullptr;
  GameObject* BuyCarButton = nullptr;
  GameObject* PlayButton = nullptr;
  ui::Text* carPriceText = nullptr;
  ui::Image* HandlingFilledImage = nullptr;
  ui::Image* SpeedFilledImage = nullptr;
  ui::Image* BrakeFilledImage = nullptr;
  ui::Image* GripFilledImage = nullptr;
  ui::Text* CarsName = nullptr;
  ParticleSystem* SparkParticle = nullptr;
  ParticleSystem* SparkParticleTwo = nullptr;
  std::vector<glm::vec4> CarColors{{1.f, 0.f, 0.f, 1.f},
                                   {1.f, 1.f, 1.f, 1.f},
                                   {1.f, 235.f / 255.f, 4.f / 255.f, 1.f},
                                   {1.f, 0.f, 0.f, 1.f},
                                   {158.f / 255.f, 119.f / 255.f, 237.f / 255.f, 1.f}};
  int currentCar = 0;

  void Awake() override;

  GameObject* Panel() const { return panel; }
  void Init() { UpdatePanel(); }
  void UpdatePanel();
  void UpdateCheckMoreCarsPanel();
  void OpenPanel();
  void NextCar();
  void PreviousCar();
  void BuyCar();
  void Play();
  void StopSpark();

  // The showroom camera: a drag over the garage moves its controls out of the way.
  void WatchShowroomCamera(OrbitCamera& camera);

 private:
  void EnableCurrentCar();
  void SetCarDescription(int id);
  void PlaySpark() { Spark(currentCar + 1); }
  void PlayPreviousCarSpark() { Spark(currentCar - 1); }
  void Spark(int target);
  void ShowCarState();
  void ShowStepButtons();
  void ShowPrice(int car);
  void OnShowroomInput(bool dragging);

  Registration exhibits_;  // the showroom's cars stand still while the garage lives
  Registration showroomInput_;
};

}  // namespace sc
