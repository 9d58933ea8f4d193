/*
 * Works out where a source's baskets live and which file a chosen name maps to, and moves a
 * basket's rows to and from a record file through TBinaryStreamFormat. OpenBasket fills the
 * request's OutgoingRows. When those rows are not active, it first loads the source's csv.struct,
 * so the file's records are read against the current source's fields.
 */
#include "basket/basket_files.h"

#include "common/error.h"
#include "common/file_naming.h"
#include "common/file_routines.h"
#include "engine/stream_format.h"
#include "engine/virtual_dataset.h"
#include "sources/csv_request.h"

namespace av {

namespace {

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string BasketFolder(const std::string& source_folder) {
  return source_folder + std::string(kBasketFolderName);
}

std::string EnsureBasketFolder(const TCSVRequest& request) {
  const std::string folder = BasketFolder(request.SourceFolder());
  ForceFolder(folder);
  return folder;
}

std::string ProposedBasketName(std::string_view address) {
  return MakeSafeFileName(address, false);
}

// An extension can only start at a dot in the last path part. For "a.b/c", name_start is 4, so the
// dot at 1 is ignored and the result is "a.b/c.file". A trailing dot leaves an empty extension,
// which passes the loop, so "x." becomes "x.file". In "Co. GmbH" the text after the dot holds a
// blank, so the dot stays.
std::string BasketFileName(std::string_view chosen) {
  const std::size_t name_start =
      chosen.find_last_of('/') == std::string_view::npos ? 0 : chosen.find_last_of('/') + 1;
  std::string_view stem = chosen;
  const std::size_t dot = chosen.find_last_of('.');
  if (dot != std::string_view::npos && dot >= name_start) {
    bool extension = true;
    for (const char c : chosen.substr(dot + 1)) extension = extension && IsAsciiAlnum(c);
    if (extension) stem = chosen.substr(0, dot);
  }
  return std::string(stem) + std::string(kBasketExtension);
}

void SaveBasket(TVirtualDataSet& dataset, const std::string& file) {
  TBinaryStreamFormat format;
  dataset.SaveToFile(file, format);
}

bool OpenBasket(TCSVRequest& request, const std::string& file) {
  TVirtualDataSet& rows = request.OutgoingRows();
  if (!rows.Active()) {
    // Rows never collected yet: the file's records have the current
    // source's fields.
    try {
      const std::string struct_file = request.SourceFolder() + "csv.struct";
      if (FileExists(struct_file)) {
        rows.ClearFieldDefs();
        rows.LoadStructure(struct_file, true);
      }
    } catch (const Exception&) {
      return false;
    }
    // Without a csv.struct the rows stay inactive, and the basket cannot be read into them.
    if (!rows.Active()) return false;
  }
  rows.ClearRecords();
  if (!FileExists(file)) return false;
  TBinaryStreamFormat format;
  try {
    rows.LoadFromFile(file, format);
  } catch (const Exception&) {
    // Half a basket would look like a whole one.
    rows.ClearRecords();
    return false;
  }
  rows.First();
  return true;
}

}  // namespace av
