// The import of a supplier CSV file into a source's record store: the field
// structure from the header line ("csv.struct"), one record file per
// category in "files/" and every record in "main/main.file", records grouped
// by category in the order of their first line and in file order within a
// category. The import job runs it on a worker thread; tests and benchmarks
// call it directly.
//
// The new store is built in a staging folder inside the source folder and
// takes the place of the old one only when all of it is written and on the
// disk; a failed import leaves the old store, its baskets and (when the
// caller captured it) its previous "setup.txt" as they were.
//
// Callable from any thread; two imports into the same source at the same
// time are not supported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace av {

// What "setup.txt" held before the caller wrote the setup of an import, so
// that a failed import can put it back.
struct SetupSnapshot {
  // False: nothing was captured; a failed import leaves "setup.txt" alone.
  bool taken = false;
  // False: there was no "setup.txt"; a failed import deletes it.
  bool existed = false;
  std::string bytes;
};

// The current "setup.txt" of source_folder (with its trailing "/"). Throws
// IoError when it exists but stays unreadable through the retries.
SetupSnapshot CaptureSetup(const std::string& source_folder);
// Puts the captured state back; does nothing for a snapshot not taken.
// Throws IoError.
void RestoreSetup(const std::string& source_folder, const SetupSnapshot& snapshot);

struct ImportInput {
  std::string csv_file;
  // The folder holding all sources; the source's folder is store_root +
  // source_name.
  std::string store_root;
  std::string source_name;
  SetupSnapshot previous_setup;
  // Threads that cut lines into records besides the calling thread, which
  // reads the file; 0 does everything on the calling thread, -1 takes one
  // per processor core (at most 4).
  int parse_threads = -1;
  // Bytes read from the file at a time.
  std::size_t block_size = std::size_t{8} << 20;
  // Flush the new store to the disk before it replaces the old one.
  bool durable = true;
};

struct ImportResult {
  // False only for the category limit; other failures throw.
  bool success = false;
  // The message of the category limit (with its markup), else empty.
  std::string error_text;
  std::int64_t records = 0;
  std::int64_t categories = 0;
  // Seconds spent reading and cutting the file, writing the new store, and
  // putting it in place (flush, swap, removal of the old store); for
  // benchmarks.
  double parse_seconds = 0;
  double write_seconds = 0;
  double commit_seconds = 0;
};

// Imports as described at the top. The setup is read from the source's
// "setup.txt". Throws the failure's message (av::Exception or IoError) after
// removing the staging folder and restoring the previous setup: a duplicate
// column name ("Eine Komponente mit der Bezeichnung %s existiert bereits"),
// an unreadable file, a record file that cannot be written. A CSV file that
// is missing or has no line fails with the message of saving a store that
// has no structure, "Operation bei geschlossener Datenmenge nicht
// ausführbar".
ImportResult ImportCsv(const ImportInput& input);

}  // namespace av
