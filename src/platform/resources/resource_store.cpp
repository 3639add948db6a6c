/*
 * Finds JSON assets by name and hands out shared objects made from them. The content folder and
 * the parsers by kind last for the process, while loaded and added objects sit in a service of the
 * current engine and go with it. A load checks the name, looks among the kept objects, then reads
 * the file and passes it to the parser its "kind" field selects. A kind must therefore be
 * registered before a file of that kind is loaded.
 */
#include "platform/resources/resource_store.h"

#include <algorithm>
#include <map>

#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace sc {
namespace fs = std::filesystem;
namespace {

// Where the content is and how each kind is read: the process's, as the command line and the
// code set them.
struct Store {
  fs::path contentDir = ResourceStore::FindContentDir(ResourceStore::BinaryDir());
  // The transparent comparison lets find take a string_view without building a string.
  std::map<std::string, ResourceStore::Parser, std::less<>> kinds;
};

Store& store() {
  static Store s;
  return s;
}

// What one run loaded or added: the current engine's, so the next run reads the files anew.
struct Loaded {
  std::map<std::string, std::shared_ptr<Resource>, std::less<>> resources;
};

// Null when no engine exists; callers then skip keeping anything.
Loaded* loaded() { return Engine::Exists() ? &Engine::Current().Service<Loaded>() : nullptr; }

bool isPlainName(std::string_view name, std::string_view use) {
  bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
  // The refused name may hold arbitrary bytes, so it is logged as a quoted JSON string with
  // invalid UTF-8 replaced; a strict dump would throw on it.
  if (!plain)
    Log::Error("resources: cannot {} {}: names are letters, digits, '_' and '-'", use,
               nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return plain;
}

}  // namespace

fs::path ResourceStore::FindContentDir(const fs::path& binDir) {
  if (binDir.empty()) return {};
  // The first match wins. For a binary in /opt/game/bin the installed candidate resolves to
  // /opt/game/share/stuntcar.
  for (const fs::path& dir : {binDir / ".." / "share" / "stuntcar", binDir / "content", binDir / ".." / "content"}) {
    std::error_code ec;
    if (fs::is_directory(dir / "resources", ec)) return fs::weakly_canonical(dir, ec);
  }
  return {};
}

fs::path ResourceStore::BinaryDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

void ResourceStore::SetContentDir(fs::path dir) {
  store().contentDir = std::move(dir);
  Clear();
}

const fs::path& ResourceStore::ContentDir() { return store().contentDir; }

void ResourceStore::RegisterKind(std::string kind, Parser parse) {
  store().kinds.insert_or_assign(std::move(kind), std::move(parse));
}

void ResourceStore::Add(std::string name, std::shared_ptr<Resource> resource) {
  if (!isPlainName(name, "add")) return;
  if (Loaded* l = loaded()) l->resources.insert_or_assign(std::move(name), std::move(resource));
}

void ResourceStore::Clear() {
  if (Loaded* l = loaded()) l->resources.clear();
}

std::shared_ptr<Resource> ResourceStore::LoadResource(std::string_view name, std::string* error) {
  if (!isPlainName(name, "load")) return nullptr;
  Store& s = store();
  Loaded* kept = loaded();
  if (kept)
    if (auto it = kept->resources.find(name); it != kept->resources.end()) return it->second;
  fs::path file = s.contentDir / "resources" / (std::string(name) + ".json");
  // A name with no file is absent; anything else in its place is read, and refused with a line
  // that says why.
  std::error_code ec;
  // The error_code overload doesn't throw, so a path that can't be examined also counts as absent.
  if (!fs::exists(file, ec)) return nullptr;
  std::string problem;
  try {
    ContentReader content = ContentReader::ParseFile(file);
    std::string kind = content.String("kind");
    auto parser = s.kinds.find(kind);
    // Fail throws, so the parser below is not reached with an end iterator.
    if (parser == s.kinds.end()) content.Fail("kind", fmt::format("no parser is registered for '{}'", kind));
    std::shared_ptr<Resource> resource = parser->second(content);
    // A null result is returned but not kept, so the next call parses the file again.
    if (resource && kept) kept->resources.insert_or_assign(std::string(name), resource);
    return resource;
  } catch (const ContentError& e) {
    // The message already names the file; other exceptions get the path put in front.
    problem = e.what();
  } catch (const std::exception& e) {
    problem = fmt::format("{}: {}", file.string(), e.what());
  }
  if (error) *error = std::move(problem);
  else Log::Error(problem);
  return nullptr;
}

}  // namespace sc
