// In-memory host services: a sorted map of absolute paths is the folder tree.
#include "framework/host/memory_host_services.h"

#include <filesystem>

#include "framework/core/error.h"

namespace qd {

MemoryHostServices::MemoryHostServices(std::string workingDirectory) : cwd_("/") {
  // The root must exist from the start: it is the node at which every walk up in addDir ends.
  nodes_["/"] = Node{.isDir = true};
  // cwd_ is already "/" here, so a relative argument resolves against the root: "game" becomes
  // "/game".
  cwd_ = resolve(workingDirectory);
  addDir(cwd_);
}

std::string MemoryHostServices::resolve(std::string_view path) const {
  std::filesystem::path p(path);
  if (p.is_relative()) p = std::filesystem::path(cwd_) / p;
  // Every key of nodes_ has this form, absolute and without a final slash, so lookups must pass
  // through here. Resolving a result again changes nothing, which lets methods hand resolved paths
  // to each other.
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

void MemoryHostServices::log(LogLevel level, std::string_view text) {
  logs_.push_back({level, std::string(text)});
}

void MemoryHostServices::print(std::string_view text) { printed_.emplace_back(text); }

std::vector<std::string> MemoryHostServices::logsAt(LogLevel level) const {
  std::vector<std::string> out;
  for (const LogEntry& e : logs_) {
    if (e.level == level) out.push_back(e.text);
  }
  return out;
}

void MemoryHostServices::cd(std::string_view path) {
  std::string target = resolve(path);
  if (!isDir(target)) throw Error("Cannot change the working directory to " + std::string(path));
  cwd_ = target;
}

std::vector<std::string> MemoryHostServices::ls(std::string_view path) {
  std::string dir = resolve(path);
  std::vector<std::string> names;
  if (!isDir(dir)) return names;
  // The closing slash keeps "/game2" from passing as a child of "/game"; the root already ends in
  // one.
  std::string prefix = dir == "/" ? "/" : dir + "/";
  // Children follow their folder in the sorted map; a name holding "/" is a
  // deeper entry.
  for (auto it = nodes_.upper_bound(prefix); it != nodes_.end(); ++it) {
    const std::string& key = it->first;
    // Keys sharing a prefix are adjacent in the map, so the first mismatch ends the search.
    if (key.compare(0, prefix.size(), prefix) != 0) break;
    std::string rest = key.substr(prefix.size());
    // With "/game/a", "/game/a/b" and "/game/c", listing "/game" gives "a" and "c", already sorted
    // by the map.
    if (!rest.empty() && rest.find('/') == std::string::npos) names.push_back(rest);
  }
  return names;
}

bool MemoryHostServices::exists(std::string_view path) {
  return nodes_.count(resolve(path)) != 0;
}

bool MemoryHostServices::isDir(std::string_view path) {
  auto it = nodes_.find(resolve(path));
  return it != nodes_.end() && it->second.isDir;
}

std::optional<std::string> MemoryHostServices::readFile(std::string_view path) {
  auto it = nodes_.find(resolve(path));
  if (it == nodes_.end() || it->second.isDir) return std::nullopt;
  return it->second.content;
}

void MemoryHostServices::addDir(std::string_view path) {
  std::filesystem::path p(resolve(path));
  // Walks from the folder itself up to the root, adding what is missing: "/a/b" adds "/a/b", then
  // "/a", and finds "/".
  for (std::filesystem::path cur = p;; cur = cur.parent_path()) {
    // An existing node is left untouched, so adding a folder twice is harmless and a file in the
    // way shows up as a non-folder.
    auto [it, added] = nodes_.try_emplace(cur.string(), Node{.isDir = true});
    if (!added && !it->second.isDir) throw Error("Not a folder: " + cur.string());
    // The root is its own parent, so without this stop the loop would never end.
    if (cur == cur.root_path()) break;
  }
}

void MemoryHostServices::addFile(std::string_view path, std::string content) {
  std::string full = resolve(path);
  // Comes first so that a parent which is really a file throws before the new file is entered.
  addDir(std::filesystem::path(full).parent_path().string());
  auto [it, added] = nodes_.try_emplace(full, Node{.isDir = false});
  if (!added && it->second.isDir) throw Error("Is a folder: " + full);
  // Reached for new and existing files alike: adding a file again replaces its content.
  it->second.content = std::move(content);
}

}  // namespace qd
