// TOVJSONStreamer: the JSON text of ov_json_text.h to and from streams and
// files. Documents are saved whole and atomically (a temporary file renamed
// over the old one), so a reader never sees half a document.
//
// Stateless; callable from any thread (a retrying save sleeps on its caller's
// thread).
#pragma once

#include <memory>
#include <string>

#include "hostlink/ov_json_text.h"

namespace av {

class Stream;

class TOVJSONStreamer : public TOVJSONText {
 public:
  // Another process (the host, a virus scanner) may hold the file for a
  // moment: so many attempts to save, with the pause after each failed one.
  static constexpr int kSaveAttempts = 5;
  static constexpr int kSaveRetryMs = 100;

  // Writes the generated text's bytes at the stream's position, nothing else.
  static void GenerateToStream(const TOVCustomJSON* value, Stream& stream);
  // Parses the bytes from the stream's position to its end.
  static std::unique_ptr<TOVCustomJSON> ParseStream(Stream& stream);
  // Creates the file's folder, then saves; a save that still fails after
  // the last attempt is given up silently. Answers whether it was saved.
  static bool GenerateToFile(const TOVCustomJSON* value, const std::string& file_name);
  // nullptr when the file does not exist (or is a folder) or does not parse.
  // A file that exists but cannot be read throws av::IoError.
  static std::unique_ptr<TOVCustomJSON> ParseFile(const std::string& file_name);
};

}  // namespace av
