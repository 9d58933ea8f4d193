/*
 * Carries the JSON text of TOVJSONText between trees and streams or files. Generating builds the
 * whole text before writing it, and parsing gathers every byte before parsing. Saving to a file
 * forces the folder, then retries the atomic replace.
 */
#include "hostlink/ov_json_streamer.h"

#include "common/error.h"
#include "common/file_routines.h"
#include "common/paths.h"
#include "engine/stream.h"
#include "platform/env.h"

namespace av {

void TOVJSONStreamer::GenerateToStream(const TOVCustomJSON* value, Stream& stream) {
  const std::string text = GenerateText(value);
  if (!text.empty()) stream.Write(text.data(), text.size());
}

std::unique_ptr<TOVCustomJSON> TOVJSONStreamer::ParseStream(Stream& stream) {
  std::string bytes;
  char buffer[16384];
  for (;;) {
    const std::size_t got = stream.Read(buffer, sizeof buffer);
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return ParseText(bytes);
}

bool TOVJSONStreamer::GenerateToFile(const TOVCustomJSON* value, const std::string& file_name) {
  const std::string text = GenerateText(value);
  const std::string folder = ExtractFilePath(file_name);
  try {
    if (!folder.empty()) ForceFolder(folder);
  } catch (const IoError&) {
    // The attempts below fail too and end the save as it is meant to end.
  }
  // With 5 attempts and 100 ms, a file held throughout costs five tries and about 500 ms of sleep
  // before false is returned, because the pause follows the last failure too.
  for (int attempt = 1; attempt <= kSaveAttempts; ++attempt) {
    try {
      ReplaceFileAtomically(file_name, text);
      return true;
    } catch (const IoError&) {
      platform::Env::Current().SleepMs(kSaveRetryMs);
    }
  }
  return false;
}

std::unique_ptr<TOVCustomJSON> TOVJSONStreamer::ParseFile(const std::string& file_name) {
  if (!FileExists(file_name)) return nullptr;
  return ParseText(platform::Env::Current().ReadFile(file_name));
}

}  // namespace av
