#pragma once
// Named assets from <ContentDir>/resources/<name>.json, parsed on first use by the parser
// registered for the file's "kind" and kept by the current engine from then on: each run reads
// the files anew (with no engine, as at start-up, each Load parses for its caller alone). The
// content dir and the kinds are the process's. Main thread only.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/resources/content_reader.h"

namespace sc {

struct Resource {
  virtual ~Resource() = default;
};

class ResourceStore {
 public:
  using Parser = std::function<std::shared_ptr<Resource>(const ContentReader&)>;

  // Starts as FindContentDir(the running binary's folder). Changing it forgets every loaded
  // and added resource.
  static void SetContentDir(std::filesystem::path dir);
  static const std::filesystem::path& ContentDir();

  // The content next to a binary in `binDir`: installed (`../share/stuntcar`), or in a build
  // tree (`content`, which configuring links to the sources; `../content` for binaries one
  // folder down, as the tests are). The first that holds a `resources` folder; empty if none.
  static std::filesystem::path FindContentDir(const std::filesystem::path& binDir);
  // The folder of the running binary; empty where the system can't tell.
  static std::filesystem::path BinaryDir();

  static void RegisterKind(std::string kind, Parser parse);

  // nullptr for a missing name or another kind. A malformed file logs one error line
  // naming the file and field, and is tried again on the next call. Names are letters,
  // digits, '_' and '-' only, so none can reach outside the content folder.
  template <class T>
  static std::shared_ptr<T> Load(std::string_view name) {
    return std::dynamic_pointer_cast<T>(LoadResource(name, nullptr));
  }
  // As Load, but a malformed file's line goes to `error` instead of the log ("" when the
  // name is missing or of another kind), for callers that report it themselves.
  template <class T>
  static std::shared_ptr<T> Load(std::string_view name, std::string& error) {
    return std::dynamic_pointer_cast<T>(LoadResource(name, &error));
  }

  // A resource made in code, found by Load under `name` like a loaded one while the current
  // engine lives (with none, kept by nobody).
  static void Add(std::string name, std::shared_ptr<Resource> resource);
  // Forgets the current engine's loaded and added resources; registered kinds stay.
  static void Clear();

 private:
  static std::shared_ptr<Resource> LoadResource(std::string_view name, std::string* error);
};

}  // namespace sc
