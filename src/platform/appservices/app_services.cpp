/*
 * Tests whether the data dir can be written and the catalogue read, and hands out one shared app
 * object. CheckAndFixDependenciesAsync runs Check on the single worker thread and passes the
 * status to the callback there; DefaultInstance does not depend on that result and marks the app
 * started under a mutex.
 */
#include "platform/appservices/app_services.h"

#include "platform/log/log.h"

#include <fstream>

namespace sc::appservices {

std::string_view StatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

AppServicesSdk::AppServicesSdk(std::filesystem::path dataDir, std::filesystem::path catalogueDir)
    : dataDir_(std::move(dataDir)), catalogueDir_(std::move(catalogueDir)) {}

AppServicesSdk::~AppServicesSdk() {
  // Destroying a std::thread that is still joinable ends the process, and the worker uses this
  // object's paths.
  if (worker_.joinable()) worker_.join();
}

AppServicesSdk* AppServicesSdk::Current() {
  return Engine::Exists() ? Engine::Current().GetSystem<AppServicesSdk>() : nullptr;
}

DependencyStatus AppServicesSdk::Check() const {
  std::error_code ec;
  // The data dir: a file can be made and removed there.
  std::filesystem::path probe = dataDir_ / ".app_services_probe";
  {
    std::ofstream out(probe, std::ios::trunc);
    out << "ok\n";
    if (!out) return DependencyStatus::UnavailablePermission;
  }
  std::filesystem::remove(probe, ec);
  // The catalogue: at least one readable content file.
  bool readable = false;
  for (const auto& e : std::filesystem::directory_iterator(catalogueDir_, ec)) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    char c;
    // Reading a char with >> skips whitespace, so one blank or unreadable .json file fails the
    // whole check.
    if (!(in >> c)) return DependencyStatus::UnavailableMissing;
    readable = true;
  }
  if (ec || !readable) return DependencyStatus::UnavailableMissing;
  return DependencyStatus::Available;
}

void AppServicesSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  // Assigning over a joinable thread would also end the process. The callback runs on that thread,
  // so it must not call this method.
  if (worker_.joinable()) worker_.join();
  worker_ = std::thread([this, done = std::move(done)] {
    DependencyStatus status = Check();
    if (done) done(status);
  });
}

App& AppServicesSdk::DefaultInstance() {
  std::lock_guard lock(mutex_);
  if (!app_.started_) {
    app_.started_ = true;
    Log::Info("AppServices: default app started");
  }
  return app_;
}

}  // namespace sc::appservices
