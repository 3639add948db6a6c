#pragma once
// The app-services SDK: before it starts, it checks on a worker thread that what it depends
// on is there (the data dir can be written, the content catalogue can be read), and reports
// available or the first unavailable status. The default app instance starts the services.
//
// Add it once: engine.AddSystem<appservices::AppServicesSdk>(dataDir, catalogueDir).
// Destroying it joins the check's thread.
#include "platform/core/engine.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

namespace sc::appservices {

enum class DependencyStatus {
  Available,
  UnavailablePermission,  // the data dir can't be written
  UnavailableMissing,     // the content catalogue is missing or can't be read
  UnavailableOther,
};
std::string_view StatusName(DependencyStatus status);

class App {
 public:
  bool started() const { return started_; }

 private:
  friend class AppServicesSdk;
  std::atomic<bool> started_{false};
};

class AppServicesSdk : public EngineSystem {
 public:
  AppServicesSdk(std::filesystem::path dataDir, std::filesystem::path catalogueDir);
  ~AppServicesSdk() override;
  // The SDK of the current engine, or nullptr.
  static AppServicesSdk* Current();

  // Runs the check on a worker thread and calls done there with its result. A second call
  // while one runs waits for the first to end.
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
  // Any thread. Starts the services on first use.
  App& DefaultInstance();
  DependencyStatus Check() const;  // the check itself, on the calling thread

 private:
  std::filesystem::path dataDir_, catalogueDir_;
  std::mutex mutex_;
  App app_;
  std::thread worker_;
};

}  // namespace sc::appservices
