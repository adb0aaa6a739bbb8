// Host services on the real file system and clock.
#include "framework/host/local_host_services.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/core/error.h"

namespace qd {
namespace fs = std::filesystem;

namespace {
// Normalising keeps a final slash ("/game/packs/.." becomes "/game/"), so it is cut here to give
// each folder one spelling; the size test leaves the root "/" whole.
std::string withoutTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}
}  // namespace

LocalHostServices::LocalHostServices(LocalHostOptions options) : options_(std::move(options)) {
  std::error_code ec;
  cwd_ = options_.workingDirectory.empty() ? fs::current_path(ec).string()
                                           : fs::absolute(options_.workingDirectory, ec).string();
  cwd_ = withoutTrailingSlash(fs::path(cwd_).lexically_normal().string());
}

void LocalHostServices::log(LogLevel level, std::string_view text) {
  if (!options_.log || level < options_.minLevel) return;
  std::fwrite(text.data(), 1, text.size(), options_.log);
  std::fputc('\n', options_.log);
  std::fflush(options_.log);
}

void LocalHostServices::print(std::string_view text) {
  if (!options_.out) return;
  std::fwrite(text.data(), 1, text.size(), options_.out);
  std::fputc('\n', options_.out);
  std::fflush(options_.out);
}

int64_t LocalHostServices::GetMicroSecond() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::string LocalHostServices::resolve(std::string_view path) const {
  fs::path p(path);
  // An absolute path ignores the working directory. Normalising works on the text alone, without
  // following links: from "/game", "../a//b/" gives "/a/b".
  if (p.is_relative()) p = fs::path(cwd_) / p;
  return withoutTrailingSlash(p.lexically_normal().string());
}

std::string LocalHostServices::pwd() { return cwd_; }

void LocalHostServices::cd(std::string_view path) {
  std::string target = resolve(path);
  std::error_code ec;
  // Tested before anything is changed, so a failed call leaves the directory and the remembered
  // answers as they were.
  if (!fs::is_directory(target, ec)) {
    throw Error("Cannot change the working directory to " + std::string(path));
  }
  // The move and the clearing share one lock. Since ls and exists also resolve their path under
  // it, no answer taken from the old directory can be stored after the clearing.
  const std::lock_guard lock(fileAnswersLock_);
  cwd_ = target;
  existsAnswers_.clear();
  lsAnswers_.clear();
}

std::vector<std::string> LocalHostServices::ls(std::string_view path) {
  const std::lock_guard lock(fileAnswersLock_);
  // The key is the path as given, so "a" and "./a" are remembered separately.
  if (auto it = lsAnswers_.find(path); it != lsAnswers_.end()) return it->second;
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list, and an error midway ends the list early;
  // neither throws. Either result is remembered like any other.
  for (fs::directory_iterator it(resolve(path), ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  // The file system lists entries in no promised order; sorting makes the result repeatable and
  // matches the order of the in-memory host.
  std::sort(names.begin(), names.end());
  lsAnswers_.emplace(std::string(path), names);
  return names;
}

bool LocalHostServices::exists(std::string_view path) {
  const std::lock_guard lock(fileAnswersLock_);
  if (auto it = existsAnswers_.find(path); it != existsAnswers_.end()) return it->second;
  std::error_code ec;
  const bool found = fs::exists(resolve(path), ec);
  // A "no" is remembered too: a file created later stays unseen under this spelling until cd
  // succeeds.
  existsAnswers_.emplace(std::string(path), found);
  return found;
}

bool LocalHostServices::isDir(std::string_view path) {
  std::error_code ec;
  return fs::is_directory(resolve(path), ec);
}

std::optional<std::string> LocalHostServices::readFile(std::string_view path) {
  std::string full = resolve(path);
  std::error_code ec;
  // Rules out folders, which some platforms let a stream open. An empty file still yields an empty
  // string, not nullopt.
  if (!fs::is_regular_file(full, ec)) return std::nullopt;
  std::ifstream in(full, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return std::move(content).str();
}

std::string LocalHostServices::GetDisabledPacks() { return options_.disabledPacks; }

}  // namespace qd
