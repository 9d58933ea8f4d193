// Reads streams out of an OLE compound file (the container of .xls
// workbooks) held in memory. Every sector number, chain and size comes from
// untrusted bytes: chains are followed at most as many steps as the table
// has entries, every sector must lie inside the file, and a stream is never
// larger than the file. Problems throw av::Exception with the
// damaged-workbook message. Used by one reader on the reading thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace av {

class CompoundFile {
 public:
  // `data` must stay valid while the object lives.
  explicit CompoundFile(std::string_view data);

  // The stream of that name (ASCII, ignoring case) directly in the root
  // storage, as an index for ReadStream.
  std::optional<std::size_t> FindRootStream(std::string_view name) const;
  // Every stream of that name, in any storage.
  std::vector<std::size_t> FindStreams(std::string_view name) const;
  std::string ReadStream(std::size_t entry) const;

 private:
  struct Entry {
    std::string name;  // Windows-1252
    std::uint8_t type = 0;
    std::uint32_t left = 0, right = 0, child = 0;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
  };

  std::vector<std::uint32_t> ReadTable(std::uint32_t first) const;
  std::string ReadChain(std::uint32_t first, std::uint64_t size) const;
  std::string_view Sector(std::uint32_t sector) const;
  [[noreturn]] void Fail(std::string_view what) const;

  std::string_view data_;
  std::uint32_t sector_size_ = 512;
  std::uint32_t sector_count_ = 0;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> mini_fat_;
  std::vector<Entry> entries_;
  std::string mini_stream_;
};

}  // namespace av
