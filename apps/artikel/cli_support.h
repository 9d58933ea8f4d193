// Pieces the commands of the artikel tool share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/stream.h"

namespace av {
class TCSVRequest;
}

namespace av::cli {

// Standard output as a write-only stream; the bytes go out unchanged.
class StdoutStream : public Stream {
 public:
  std::size_t Read(void*, std::size_t) override { return 0; }
  void Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t, SeekOrigin) override { return written_; }

 private:
  std::int64_t written_ = 0;
};

// The source's name as listed (the list ignores case), or the name of its
// folder when it has one but is not listed; none when neither exists.
// Throws for a name that cannot be a source.
std::optional<std::string> ResolveSource(TCSVRequest& request, const std::string& name);

}  // namespace av::cli
