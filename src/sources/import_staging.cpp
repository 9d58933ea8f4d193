#include "sources/import_staging.h"

#include <array>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error.h"
#include "common/file_routines.h"
#include "platform/env.h"

namespace av {
namespace {

constexpr std::string_view kStagingPrefix = ".import-";
constexpr std::string_view kAsidePrefix = ".replaced-";
// The parts of a record store, in the order they are swapped.
constexpr std::array<std::string_view, 3> kStoreParts = {"csv.struct", "files", "main"};

// The staging and aside folders of imports running in this process, which
// the clean-up of leftovers must not touch.
std::mutex& ActiveMutex() {
  static std::mutex mutex;
  return mutex;
}
std::set<std::string>& ActiveFolders() {
  static std::set<std::string> folders;
  return folders;
}

void SetActive(const std::string& folder, bool active) {
  std::lock_guard<std::mutex> lock(ActiveMutex());
  if (active) {
    ActiveFolders().insert(folder);
  } else {
    ActiveFolders().erase(folder);
  }
}

// Staging and aside folders that an import interrupted by a crash or a
// power cut left behind; they may hold hundreds of megabytes.
void RemoveLeftovers(const std::string& source_folder) {
  platform::Env& env = platform::Env::Current();
  std::vector<platform::FolderEntry> entries;
  try {
    entries = env.ListFolder(source_folder);
  } catch (const IoError&) {
    return;  // creating the staging folder will report the problem
  }
  for (const auto& entry : entries) {
    if (entry.kind != platform::EntryKind::kFolder) continue;
    if (!entry.name.starts_with(kStagingPrefix) && !entry.name.starts_with(kAsidePrefix)) continue;
    const std::string path = source_folder + entry.name + "/";
    {
      std::lock_guard<std::mutex> lock(ActiveMutex());
      if (ActiveFolders().count(path) != 0) continue;
    }
    DeleteFolderContents(path, true);
  }
}

}  // namespace

ImportStaging::ImportStaging(std::string source_folder) : source_folder_(std::move(source_folder)) {
  platform::Env& env = platform::Env::Current();
  RemoveLeftovers(source_folder_);
  suffix_ = env.UniqueSuffix();
  folder_ = source_folder_ + std::string(kStagingPrefix) + suffix_ + "/";
  SetActive(folder_, true);
  try {
    env.CreateFolder(folder_);
    env.CreateFolder(folder_ + "files");
    env.CreateFolder(folder_ + "main");
  } catch (...) {
    Discard();
    throw;
  }
}

ImportStaging::~ImportStaging() {
  if (!committed_) Discard();
}

void ImportStaging::Discard() noexcept {
  try {
    DeleteFolderContents(folder_, true);
  } catch (...) {
    // A leftover is removed by the next import of this source.
  }
  SetActive(folder_, false);
}

void ImportStaging::Commit(bool durable) {
  platform::Env& env = platform::Env::Current();
  // One flush of the file system instead of one per file: a store has
  // thousands of category files.
  if (durable) env.SyncFileSystem(folder_);

  const std::string aside = source_folder_ + std::string(kAsidePrefix) + suffix_ + "/";
  SetActive(aside, true);
  std::vector<std::string> moved_aside;
  std::vector<std::string> moved_in;
  try {
    env.CreateFolder(aside);
    for (std::string_view part_view : kStoreParts) {
      const std::string part(part_view);
      if (env.Kind(source_folder_ + part) == platform::EntryKind::kMissing) continue;
      env.RenameFile(source_folder_ + part, aside + part);
      moved_aside.push_back(part);
    }
    for (std::string_view part_view : kStoreParts) {
      const std::string part(part_view);
      env.RenameFile(folder_ + part, source_folder_ + part);
      moved_in.push_back(part);
    }
  } catch (...) {
    // Back to the old store, as far as the file system lets us.
    for (auto it = moved_in.rbegin(); it != moved_in.rend(); ++it) {
      try {
        env.RenameFile(source_folder_ + *it, folder_ + *it);
      } catch (const IoError&) {
      }
    }
    for (auto it = moved_aside.rbegin(); it != moved_aside.rend(); ++it) {
      try {
        env.RenameFile(aside + *it, source_folder_ + *it);
      } catch (const IoError&) {
      }
    }
    try {
      DeleteFolderContents(aside, true);
    } catch (const IoError&) {
    }
    SetActive(aside, false);
    throw;
  }
  committed_ = true;
  env.SyncFolder(source_folder_);
  DeleteFolderContents(aside, true);
  SetActive(aside, false);
  DeleteFolderContents(folder_, true);
  SetActive(folder_, false);
  // Saved baskets hold records of the old store.
  DeleteFolderContents(source_folder_ + "baskets", false);
}

}  // namespace av
