// The local host's key-value store of JSON texts: in memory, or kept in one
// JSON file that every save rewrites through a temporary file renamed over
// it, so that an interrupted write leaves the previous file whole.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "framework/host/server_host.h"

namespace qd {

class LocalStore {
 public:
  // In memory only.
  LocalStore() = default;
  // Kept in `file`, read now. A missing file is an empty store; a file that
  // cannot be read, does not parse or is not a map of texts gives a warning
  // and an empty store (and is replaced at the next save).
  explicit LocalStore(std::filesystem::path file);
  LocalStore(const LocalStore&) = delete;
  LocalStore& operator=(const LocalStore&) = delete;

  // Done at once: false, as a host that needs no later answer gives. A file
  // that cannot be written gives a warning; the value stays in memory.
  bool save(std::string_view key, std::string_view json);
  // The stored text, "{}" for a missing key.
  StoredJson load(std::string_view key) const;
  std::optional<std::string> value(std::string_view key) const;
  const std::optional<std::filesystem::path>& file() const { return file_; }

 private:
  void write() const;

  std::optional<std::filesystem::path> file_;
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace qd
