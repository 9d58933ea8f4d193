// A source for tests of the windows: a CSV text imported into a data root
// as the program's import does it. Main test thread only.
#pragma once

#include <string>

namespace av::test {

class ScratchDir;

// The setup of the small test sources: the category in the column "Gruppe"
// (the second one).
inline constexpr const char* kGroupSetup = "CategoryColName=Gruppe\r\nCategoryCol=1\r\n";

// Imports csv (its lines ended by CR LF) as the source name below root
// (created when missing) with the given "setup.txt", and lists it unless
// listed is false. Throws std::runtime_error when the import fails.
void ImportTestSource(const ScratchDir& dir, const std::string& root, const std::string& name,
                      const std::string& csv, const std::string& setup = kGroupSetup,
                      bool listed = true);

}  // namespace av::test
