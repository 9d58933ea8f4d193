/*
 * Builds a test source: writes setup.txt into root/name/, writes the CSV into the scratch folder,
 * imports it as not durable, and registers it in the source list when asked.
 */
#include "support/source_fixtures.h"

#include <stdexcept>

#include "sources/csv_import.h"
#include "sources/csv_request.h"
#include "support/scratch_dir.h"

namespace av::test {

void ImportTestSource(const ScratchDir& dir, const std::string& root, const std::string& name,
                      const std::string& csv, const std::string& setup, bool listed) {
  const std::string folder = root + name + "/";
  // The root is made before the source folder because MakeFolder creates one level only.
  if (!dir.Exists(root)) dir.MakeFolder(root);
  if (!dir.Exists(folder)) dir.MakeFolder(folder);
  dir.WriteFile(folder + "setup.txt", setup);
  const std::string file = dir.path() + name + ".csv";
  dir.WriteFile(file, csv);
  ImportInput input;
  input.csv_file = file;
  input.store_root = root;
  input.source_name = name;
  input.durable = false;
  if (!ImportCsv(input).success) throw std::runtime_error("the import of " + name + " failed");
  if (listed) TCSVRequest(root).AddSource(name);
}

}  // namespace av::test
