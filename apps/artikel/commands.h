// The commands of the artikel tool. Each returns the exit status; arguments
// are Windows-1252 text (converted from UTF-8 at the command line).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace av {
class TCSVRequest;
class TVirtualDataSet;
}  // namespace av

namespace av::cli {

inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// Prints a message of the system (Windows-1252) on stderr as UTF-8.
void PrintError(const std::string& ansi);

// Prints the records of a record file as CSV in the export format, every
// field under its name, bytes exactly as the export writes them.
int RunDump(const std::string& struct_file, const std::string& record_file);

// import NAME FILE [options]: words are the arguments after "import". Sets
// the setup from the file's columns and the options, runs the import job
// and waits for it; prints the numbers of articles and categories, or the
// job's error as plain text.
int RunImport(TCSVRequest& request, const std::vector<std::string>& words);

// The source's categories, decoded, in NaturalCompare order, one per line.
int RunCategories(TCSVRequest& request, const std::string& name);
// The records of one category as CSV in the export format, to stdout.
int RunShow(TCSVRequest& request, const std::string& name, const std::string& category);
// Every record of the source ("main/main.file") as a CSV file.
int RunExport(TCSVRequest& request, const std::string& name, const std::string& out);

// search NAME QUERY: runs the search job of the main window over the source
// and prints its result as CSV in the export format (every field under its
// name), in result order.
int RunSearch(TCSVRequest& request, const std::string& name, const std::string& query);

// The search job's result for the current source of request, as the main
// window gets it (an empty view with the source's fields for a blank
// query); nullptr after printing the failure.
std::unique_ptr<TVirtualDataSet> SearchView(TCSVRequest& request, const std::string& query);

// version: the host's VERSION answer, or "Orvanta läuft nicht!" (status 1).
int RunVersion();
// order: the host's open document as the program reads it, in two lines,
// "InternalType3=" 0 or 1 and "Address=" the cleaned short address.
int RunOrder();
// send NAME (--category C | --query Q) [--rows N,M,...]: the rows (1-based,
// in view order; all rows of the view without --rows) are collected and
// sent to the host as one document, as F7 does. Prints how many articles
// were sent and whether the host answered (status 1 when it did not).
int RunSend(TCSVRequest& request, const std::vector<std::string>& words);

// suggest NAME [PREFIX]: words are the arguments after "suggest". Builds the
// source's suggestion index as after an import (history cleared, the index
// job run) and prints the store's words in store order, or the proposals for
// PREFIX, one per line.
int RunSuggest(TCSVRequest& request, const std::vector<std::string>& words);

// tree NAME [--construct]: words are the arguments after "tree". Opens the
// source's category tree as the main window does (the tree file is loaded,
// new categories merged in and saved; built automatically when there is no
// tree file or --construct asks for it) and prints one node per line: two
// spaces per level, the caption, and for a category node a TAB and its
// decoded file name relative to the category folder.
int RunTree(TCSVRequest& request, const std::vector<std::string>& words);

}  // namespace av::cli
