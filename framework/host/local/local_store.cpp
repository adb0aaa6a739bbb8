// The local host's store and its JSON file.
#include "framework/host/local/local_store.h"

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "framework/host/host_services.h"

namespace qd {

// Reads a JSON object of texts into a map once, at construction, and answers every load from that
// map without going back to the file. A save changes the map first and then rewrites the whole
// file from it, so a failed write loses nothing in memory. Trouble with the file becomes a warning
// from the host services, not an exception raised here.
LocalStore::LocalStore(std::filesystem::path file) : file_(std::move(file)) {
  std::error_code ec;
  if (!std::filesystem::exists(*file_, ec)) return;
  std::ifstream in(*file_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string problem;
  // This catches a file that did not open. An empty file gets past it, because inserting nothing
  // marks `text` as failed and not `in`; it is then refused as not JSON.
  if (!in) {
    problem = "it cannot be read";
  } else {
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
      problem = "it is not JSON";
    } else if (!doc.is_object()) {
      problem = "it is not a JSON object";
    } else {
      for (const auto& [key, value] : doc.items()) {
        if (!value.is_string()) {
          problem = fmt::format("the value of \"{}\" is not a text", key);
          // Loading is all or nothing: for {"a": "x", "b": 3} the value of "a" may already be in
          // the map and is dropped again.
          values_.clear();
          break;
        }
        values_.emplace(key, value.get<std::string>());
      }
    }
  }
  if (!problem.empty()) {
    hostServices().qWarning(
        fmt::format("Stored states in {} are ignored: {}", file_->string(), problem));
  }
}

bool LocalStore::save(std::string_view key, std::string_view json) {
  // The map's transparent comparison lets a string_view be looked up directly; a key string is
  // built only for a new entry.
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::string(json));
  } else {
    it->second = json;
  }
  if (file_) write();
  return false;
}

StoredJson LocalStore::load(std::string_view key) const { return value(key).value_or("{}"); }

std::optional<std::string> LocalStore::value(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void LocalStore::write() const {
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : values_) doc[key] = value;
  // Invalid UTF-8 is replaced rather than refused.
  const std::string text = doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::filesystem::path temp = *file_;
  temp += ".tmp";
  std::error_code ec;
  if (file_->has_parent_path()) std::filesystem::create_directories(file_->parent_path(), ec);
  bool written = false;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text << '\n';
    // Pushes buffered text out now, so that a write error shows in the stream state read next.
    out.flush();
    written = static_cast<bool>(out);
  }
  if (written) {
    // The inner block has closed the stream by now, so the complete temporary file is what takes
    // the old one's place.
    std::filesystem::rename(temp, *file_, ec);
    written = !ec;
  }
  if (!written) {
    // Also reached when the temporary file was never created; the error code overload keeps that
    // from raising.
    std::filesystem::remove(temp, ec);
    hostServices().qWarning(fmt::format("Stored states could not be written to {}", file_->string()));
  }
}

}  // namespace qd
