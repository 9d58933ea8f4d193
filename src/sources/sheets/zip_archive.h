// A workbook's zip container held in memory, read through libzip with the
// bounds untrusted input needs: the bytes unpacked over all entries are
// counted against a limit (a zip bomb stops there), encrypted entries are
// refused, and every libzip failure becomes an av::Exception with a German
// message. Used by one reader on the reading thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct zip;

namespace av {

class ZipArchive {
 public:
  // `data` must stay valid while the archive lives.
  ZipArchive(std::string_view data, std::uint64_t max_unpacked_bytes);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // Entry names compare ignoring ASCII case, as the package formats ask.
  bool Contains(const std::string& name) const;
  // The sum of the sizes the directory states for the entries; for progress.
  std::uint64_t StatedSize(const std::string& name) const;
  // Unpacks an entry piece by piece into `consume`, which answers false to
  // stop early. Throws when the entry is missing, damaged or encrypted.
  void Stream(const std::string& name,
              const std::function<bool(const char* data, std::size_t size)>& consume);
  // A whole (small) entry.
  std::string ReadAll(const std::string& name);

  std::uint64_t unpacked() const { return unpacked_; }

 private:
  std::int64_t Locate(const std::string& name) const;

  zip* archive_ = nullptr;
  std::uint64_t max_unpacked_bytes_;
  std::uint64_t unpacked_ = 0;
};

// The message for a workbook protected by a password; readers share it.
std::string EncryptedWorkbookMessage();
// Whether the bytes are an OLE compound file (old Excel, or an encrypted
// Office 2007+ workbook) and whether that holds an "EncryptedPackage" stream.
bool IsOleCompoundFile(std::string_view data);
bool IsEncryptedOlePackage(std::string_view data);

}  // namespace av
