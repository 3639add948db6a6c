#pragma once
// Reads content JSON with errors that name the file and the field: every missing or
// wrong-typed field throws ContentError("FILE: field 'PATH': PROBLEM"), e.g.
//   levels/level_03.json: field 'Checkpoints[2].Position[1]': expected a number, found a string
#include <array>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One node of a parsed content file; cheap to copy, keeps the document alive.
class ContentReader {
 public:
  // Content files are a few kilobytes; anything past this is not one.
  static constexpr size_t kMaxFileBytes = 16 << 20;
  // Regular files only: a FIFO or device in a content file's place is refused, not waited on.
  static ContentReader ParseFile(const std::filesystem::path& path);
  // `file` names the text in error messages.
  static ContentReader Parse(std::string_view text, std::string file);

  // Fields of an object node. The variants with a default use it only when the key is
  // absent; a present field of the wrong type is still an error.
  bool Has(std::string_view key) const;
  int Int(std::string_view key) const;
  int Int(std::string_view key, int defaultValue) const;
  float Float(std::string_view key) const;  // integers are accepted too
  float Float(std::string_view key, float defaultValue) const;
  bool Bool(std::string_view key) const;
  bool Bool(std::string_view key, bool defaultValue) const;
  std::string String(std::string_view key) const;
  std::string String(std::string_view key, std::string defaultValue) const;
  std::array<float, 3> Vec3(std::string_view key) const;  // [x, y, z]
  std::array<float, 3> Vec3(std::string_view key, std::array<float, 3> defaultValue) const;
  ContentReader Child(std::string_view key) const;  // an object
  std::vector<ContentReader> Array(std::string_view key) const;

  // The node itself, e.g. the elements of Array("CarPrices").
  int Int() const;
  float Float() const;
  bool Bool() const;
  std::string String() const;
  std::array<float, 3> Vec3() const;

  // For the checks of whoever reads the content, with the same message form.
  [[noreturn]] void Fail(std::string_view problem) const;
  [[noreturn]] void Fail(std::string_view key, std::string_view problem) const;

  const nlohmann::json& Json() const { return *node_; }
  const std::string& Path() const { return path_; }  // "" at the root
  const std::string& File() const;

 private:
  struct Document;
  ContentReader(std::shared_ptr<const Document> doc, const nlohmann::json* node, std::string path);
  bool present(std::string_view key) const;         // throws unless this is an object
  ContentReader field(std::string_view key) const;  // throws when absent
  [[noreturn]] void expected(std::string_view what) const;

  std::shared_ptr<const Document> doc_;
  const nlohmann::json* node_;
  std::string path_;
};

}  // namespace sc
