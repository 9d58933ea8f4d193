// The relations of an Office Open XML package (the "_rels/*.rels" parts
// that lead from the package to the workbook and from the workbook to its
// sheets, strings and styles), for the xlsx and xlsb readers. Used by one
// reader on the reading thread.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace av {

class ZipArchive;

struct PackageRelation {
  std::string type;    // a URI; its last segment says what the target is
  std::string target;  // as written, relative to the naming part's folder
};

// Id -> relation from a ".rels" part; empty when the part is missing.
std::map<std::string, PackageRelation> ReadPackageRelations(ZipArchive& zip,
                                                            const std::string& part);

// The first relation whose type ends in `suffix` ("/styles"), or nullptr.
const PackageRelation* FindRelationType(const std::map<std::string, PackageRelation>& relations,
                                        std::string_view suffix);

// A relation target resolved against the folder of the part that names it
// ("xl/" + "worksheets/sheet1.bin"; "/xl/x.bin" is absolute; ".." climbs).
std::string ResolvePackageTarget(const std::string& folder, const std::string& target);

// "xl/workbook.bin" -> "xl/" and "xl/_rels/workbook.bin.rels".
std::string PackageFolderOf(const std::string& part);
std::string PackageRelationsOf(const std::string& part);

}  // namespace av
