/*
 * Turns JSON text into typed values, reporting a syntax error, a missing field or a wrong type as
 * a ContentError that names the file and, where there is one, the field. ParseFile loads the text
 * and Parse builds a shared document with a reader at its root. Keyed reads step through field()
 * to a reader on the child node, whose unkeyed getter then checks the type and converts. The
 * readers share the document, which isn't changed after parsing, so they can be read in any order.
 */
#include "platform/resources/content_reader.h"

#include "platform/files/files.h"

#include <fmt/format.h>

#include <climits>
#include <cmath>

namespace sc {

// Readers point straight into this tree, so each holds a share of it: a child or array item stays
// valid after the reader it came from is gone.
struct ContentReader::Document {
  nlohmann::json json;
  std::string file;
};

namespace {

std::string describe(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::array:
      return fmt::format("an array of {}", j.size());
    case nlohmann::json::value_t::object:
      return "an object";
    default:
      return j.dump();  // numbers say more by value
  }
}

// The root's path is empty, so its fields get no leading dot: "car" at the top, then "car.mass"
// below it.
std::string childPath(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : fmt::format("{}.{}", path, key);
}

}  // namespace

ContentReader::ContentReader(std::shared_ptr<const Document> doc, const nlohmann::json* node, std::string path)
    : doc_(std::move(doc)), node_(node), path_(std::move(path)) {}

ContentReader ContentReader::ParseFile(const std::filesystem::path& path) {
  files::FileError error;
  auto text = files::ReadRegular(path, kMaxFileBytes, error);
  if (!text) throw ContentError(fmt::format("{}: cannot read the file: {}", path.string(), error.why));
  return Parse(*text, path.string());
}

ContentReader ContentReader::Parse(std::string_view text, std::string file) {
  auto doc = std::make_shared<Document>();
  doc->file = std::move(file);
  try {
    doc->json = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // Drop the library's "[json.exception.parse_error.101] " tag; the position says more.
    std::string_view what = e.what();
    if (auto tag = what.find("] "); what.starts_with("[json.exception") && tag != what.npos)
      what.remove_prefix(tag + 2);
    throw ContentError(fmt::format("{}: invalid JSON at byte {}: {}", doc->file, e.byte, what));
  }
  // Taken before doc is moved from on the next line; the tree itself stays where it is on the
  // heap.
  const nlohmann::json* root = &doc->json;
  return ContentReader(std::move(doc), root, "");
}

const std::string& ContentReader::File() const { return doc_->file; }

// Throws on both paths, so code after a failed check can rely on the check having held.
void ContentReader::Fail(std::string_view problem) const {
  if (path_.empty()) throw ContentError(fmt::format("{}: {}", doc_->file, problem));
  throw ContentError(fmt::format("{}: field '{}': {}", doc_->file, path_, problem));
}

void ContentReader::Fail(std::string_view key, std::string_view problem) const {
  // The temporary reader only lends its longer path to the message; its node is still the parent,
  // which this Fail never looks at.
  ContentReader(doc_, node_, childPath(path_, key)).Fail(problem);
}

void ContentReader::expected(std::string_view what) const {
  Fail(fmt::format("expected {}, found {}", what, describe(*node_)));
}

bool ContentReader::Has(std::string_view key) const { return node_->is_object() && node_->contains(key); }

// Unlike Has, which answers false, this throws when the node isn't an object, so a default can't
// hide a value of the wrong shape.
bool ContentReader::present(std::string_view key) const {
  if (!node_->is_object()) expected("an object");
  return node_->contains(key);
}

ContentReader ContentReader::field(std::string_view key) const {
  if (!present(key)) Fail(key, "missing");
  return ContentReader(doc_, &*node_->find(key), childPath(path_, key));
}

int ContentReader::Int() const {
  // The library counts unsigned numbers as integers too, so they are tested first: 3000000000 is
  // refused here, while -5 goes on to the signed branch. 4.0 is stored as a float and fails both.
  if (node_->is_number_unsigned()) {
    if (node_->get<std::uint64_t>() <= std::uint64_t(INT_MAX)) return int(node_->get<std::uint64_t>());
    expected("a 32-bit integer");
  }
  if (node_->is_number_integer()) {
    std::int64_t v = node_->get<std::int64_t>();
    if (v >= INT_MIN && v <= INT_MAX) return int(v);
    expected("a 32-bit integer");
  }
  expected("an integer");
}

float ContentReader::Float() const {
  if (!node_->is_number()) expected("a number");
  float f = float(node_->get<double>());
  // A number such as 1e39 fits a double but becomes infinite as a float.
  if (!std::isfinite(f)) expected("a number in float range");
  return f;
}

bool ContentReader::Bool() const {
  if (!node_->is_boolean()) expected("true or false");
  return node_->get<bool>();
}

std::string ContentReader::String() const {
  if (!node_->is_string()) expected("a string");
  return node_->get<std::string>();
}

std::array<float, 3> ContentReader::Vec3() const {
  if (!node_->is_array() || node_->size() != 3) expected("[x, y, z]");
  std::array<float, 3> v;
  // Each element gets its own reader, so a bad second one is reported as, say, "position[1]".
  for (size_t i = 0; i < 3; ++i) v[i] = ContentReader(doc_, &(*node_)[i], fmt::format("{}[{}]", path_, i)).Float();
  return v;
}

int ContentReader::Int(std::string_view key) const { return field(key).Int(); }
float ContentReader::Float(std::string_view key) const { return field(key).Float(); }
bool ContentReader::Bool(std::string_view key) const { return field(key).Bool(); }
std::string ContentReader::String(std::string_view key) const { return field(key).String(); }
std::array<float, 3> ContentReader::Vec3(std::string_view key) const { return field(key).Vec3(); }

// The default stands in only for an absent key. One that is there but null or of the wrong type
// still fails.
int ContentReader::Int(std::string_view key, int defaultValue) const { return present(key) ? Int(key) : defaultValue; }
float ContentReader::Float(std::string_view key, float defaultValue) const {
  return present(key) ? Float(key) : defaultValue;
}
bool ContentReader::Bool(std::string_view key, bool defaultValue) const {
  return present(key) ? Bool(key) : defaultValue;
}
std::string ContentReader::String(std::string_view key, std::string defaultValue) const {
  return present(key) ? String(key) : defaultValue;
}
std::array<float, 3> ContentReader::Vec3(std::string_view key, std::array<float, 3> defaultValue) const {
  return present(key) ? Vec3(key) : defaultValue;
}

ContentReader ContentReader::Child(std::string_view key) const {
  ContentReader child = field(key);
  if (!child.node_->is_object()) child.expected("an object");
  return child;
}

std::vector<ContentReader> ContentReader::Array(std::string_view key) const {
  ContentReader list = field(key);
  if (!list.node_->is_array()) list.expected("an array");
  std::vector<ContentReader> items;
  items.reserve(list.node_->size());
  for (size_t i = 0; i < list.node_->size(); ++i)
    items.push_back(ContentReader(doc_, &(*list.node_)[i], fmt::format("{}[{}]", list.path_, i)));
  return items;
}

}  // namespace sc
