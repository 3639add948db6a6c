#include "platform/appservices/app_services.h"

#include "platform/files/files.h"
#include "platform/log/log.h"

#include <unistd.h>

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
  // The data dir: a file can be made and removed there (a new one: never through a link).
  std::filesystem::path probe;
  std::string why;
  int fd = files::CreateTemporary(dataDir_ / ".app_services_probe", probe, why);
  if (fd < 0) return DependencyStatus::UnavailablePermission;
  bool written = ::write(fd, "ok\n", 3) == 3;
  ::close(fd);
  ::unlink(probe.c_str());
  if (!written) return DependencyStatus::UnavailablePermission;
  // The catalogue: at least one content file, and each can be read. Regular files only, so a
  // FIFO there fails the check instead of hanging this thread (and the quit that joins it).
  bool readable = false;
  for (const auto& e : std::filesystem::directory_iterator(catalogueDir_, ec)) {
    if (e.path().extension() != ".json") continue;
    files::FileError error;
    int in = files::OpenRegular(e.path(), error);
    char c;
    bool some = in >= 0 && ::read(in, &c, 1) == 1;
    if (in >= 0) ::close(in);
    if (!some) return DependencyStatus::UnavailableMissing;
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
