#include "sources/sheets/package_relations.h"

#include <vector>

#include "sources/sheets/xml_stream.h"
#include "sources/sheets/zip_archive.h"

namespace av {

namespace {

class RelationsHandler : public XmlHandler {
 public:
  std::map<std::string, PackageRelation> relations;
  void StartElement(std::string_view name, const char** attributes) override {
    if (name != "Relationship") return;
    const char* id = XmlAttribute(attributes, "Id");
    const char* type = XmlAttribute(attributes, "Type");
    const char* target = XmlAttribute(attributes, "Target");
    if (id && target) relations[id] = PackageRelation{type ? type : "", target};
  }
  void EndElement(std::string_view) override {}
  void Text(std::string_view) override {}
};

}  // namespace

std::map<std::string, PackageRelation> ReadPackageRelations(ZipArchive& zip,
                                                            const std::string& part) {
  RelationsHandler handler;
  if (!zip.Contains(part)) return {};
  XmlStream xml(handler, part);
  zip.Stream(part, [&xml](const char* data, std::size_t size) { return xml.Feed(data, size); });
  xml.Finish();
  return std::move(handler.relations);
}

const PackageRelation* FindRelationType(const std::map<std::string, PackageRelation>& relations,
                                        std::string_view suffix) {
  for (const auto& [id, relation] : relations) {
    std::string_view type = relation.type;
    if (type.size() >= suffix.size() && type.substr(type.size() - suffix.size()) == suffix)
      return &relation;
  }
  return nullptr;
}

std::string ResolvePackageTarget(const std::string& folder, const std::string& target) {
  std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const auto& part : parts) result += (result.empty() ? "" : "/") + part;
  return result;
}

std::string PackageFolderOf(const std::string& part) {
  std::size_t slash = part.rfind('/');
  return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

std::string PackageRelationsOf(const std::string& part) {
  std::string folder = PackageFolderOf(part);
  return folder + "_rels/" + part.substr(folder.size()) + ".rels";
}

}  // namespace av
