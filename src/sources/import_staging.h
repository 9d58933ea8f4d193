// The staging folder of an import: the new record store ("csv.struct",
// "files/", "main/") is written into a hidden folder inside the source
// folder and replaces the source's store only once it is complete and on the
// disk. Until then the old store, and the baskets made from it, stay as they
// are; a failed import only removes the staging folder.
//
// One import (one thread) per staging object.
#pragma once

#include <string>

namespace av {

class ImportStaging {
 public:
  // Creates source_folder (with its trailing "/") + ".import-<unique>/" with
  // "files/" and "main/" in it. Staging folders that interrupted imports
  // left in the source folder are removed first. Throws IoError.
  explicit ImportStaging(std::string source_folder);
  // Removes the staging folder unless Commit succeeded; never throws.
  ~ImportStaging();
  ImportStaging(const ImportStaging&) = delete;
  ImportStaging& operator=(const ImportStaging&) = delete;

  // The staging folder, with a trailing "/".
  const std::string& folder() const { return folder_; }

  // Makes the staged store the source's store: flushes it to the disk (when
  // durable), moves the old "csv.struct", "files/" and "main/" aside, moves
  // the new ones in, then deletes the old ones and the saved baskets (they
  // hold records of the old store). A failure before the new store is
  // complete in place moves everything back and throws; the source then
  // holds its old store.
  void Commit(bool durable);

 private:
  void Discard() noexcept;

  std::string source_folder_;
  std::string suffix_;
  std::string folder_;
  bool committed_ = false;
};

}  // namespace av
