// Basket files: the folder of a source's saved baskets, the name a basket is
// proposed under, and saving and opening the basket's rows. A basket file is
// an ordinary record file ("TPF0" and the records, docs/formats.md) without a
// structure of its own; it is read with the fields of the source it was
// saved from.
//
// Main thread (the basket window's commands).
#pragma once

#include <string>
#include <string_view>

namespace av {

class TCSVRequest;
class TVirtualDataSet;

inline constexpr std::string_view kBasketFolderName = "baskets/";
inline constexpr std::string_view kBasketExtension = ".file";
// The file dialogs' settings key, filter and default extension.
inline constexpr std::string_view kBasketDialogKey = "TBasketCustomView.Dim";
inline constexpr std::string_view kBasketFilter = "Korb Zeug|*.file";
inline constexpr std::string_view kBasketDefaultExtension = "*.file";

// source_folder (with its trailing "/") + "baskets/".
std::string BasketFolder(const std::string& source_folder);
// The current source's basket folder, created when missing. Throws IoError
// when it cannot be created, Exception without a usable current source.
std::string EnsureBasketFolder(const TCSVRequest& request);

// The name a basket is proposed under: the host document's address without
// the characters 1 to 31 and \ ? | > < : / * ", trimmed.
std::string ProposedBasketName(std::string_view address);

// The file a chosen name is saved to: its extension replaced by ".file", or
// ".file" appended when it has none. Only a word of letters and digits
// after the last "." of the file name counts as an extension, so that the
// rest of a name like "Müller & Co. GmbH" is not cut off.
std::string BasketFileName(std::string_view chosen);

// Writes the dataset's rows to file as a record file. Throws IoError (with
// the system's text) when the file cannot be written, Exception for a
// dataset without fields.
void SaveBasket(TVirtualDataSet& dataset, const std::string& file);

// Replaces the basket's rows (the request's OutgoingRows) by the rows of
// file and goes to the first one. A basket without fields takes the current
// source's structure first. A file that cannot be read leaves the basket
// empty; answers whether it was read.
bool OpenBasket(TCSVRequest& request, const std::string& file);

}  // namespace av
