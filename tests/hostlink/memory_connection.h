// A pipe connection in memory for tests of the framing: it delivers the
// bytes it was given in pieces of at most `piece` bytes per read, then
// reports the peer as closed; writes are recorded one by one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/pipe.h"

namespace av::test {

class MemoryConnection : public platform::PipeConnection {
 public:
  explicit MemoryConnection(std::string incoming = {}, std::size_t piece = 1 << 20)
      : incoming_(std::move(incoming)), piece_(piece) {}

  platform::PipeStatus Write(std::string_view data, platform::PipeDeadline) override {
    writes.emplace_back(data);
    return {};
  }
  platform::PipeStatus ReadSome(char* buffer, std::size_t size, std::size_t& received,
                                platform::PipeDeadline) override {
    received = 0;
    if (at_ == incoming_.size()) return platform::PipeStatus::Failure(platform::kPipeClosed);
    received = std::min({size, piece_, incoming_.size() - at_});
    std::copy_n(incoming_.data() + at_, received, buffer);
    at_ += received;
    ++reads;
    return {};
  }

  std::string Written() const {
    std::string all;
    for (const std::string& w : writes) all += w;
    return all;
  }

  std::vector<std::string> writes;
  int reads = 0;

 private:
  std::string incoming_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

}  // namespace av::test
