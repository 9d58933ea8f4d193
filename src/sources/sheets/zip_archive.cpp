/*
 * Opens an in-memory zip container with libzip and passes its entries to callers in 64 KiB pieces.
 * The running total in unpacked_ is shared by every Stream and ReadAll call on one archive, so the
 * size limit applies to the whole workbook and not to each entry. Missing, damaged or encrypted
 * entries and libzip failures are turned into Exceptions with German messages. The free functions
 * detect OLE compound files, which is how password-protected Office workbooks are stored.
 */
#include "sources/sheets/zip_archive.h"

#include <zip.h>

#include <memory>
#include <vector>

#include "common/code_page.h"
#include "common/error.h"

namespace av {

namespace {

std::string DamagedMessage(const std::string& detail) {
  return Utf8ToAnsi("Die Arbeitsmappe ist beschädigt und kann nicht gelesen werden (" + detail +
                    ").");
}

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

std::string EncryptedWorkbookMessage() {
  return Utf8ToAnsi(
      "Die Arbeitsmappe ist mit einem Kennwort verschlüsselt und kann nicht gelesen werden. "
      "Bitte speichern Sie sie ohne Kennwort.");
}

bool IsOleCompoundFile(std::string_view data) {
  static constexpr char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  return data.size() >= 8 && data.substr(0, 8) == std::string_view(kSignature, 8);
}

bool IsEncryptedOlePackage(std::string_view data) {
  if (!IsOleCompoundFile(data)) return false;
  // Directory entry names are UTF-16LE; the stream exists only in encrypted
  // Office 2007+ workbooks.
  std::string name;
  // Each ASCII character is followed by a zero byte, which gives the UTF-16LE form of the name.
  // That form is then searched for anywhere in the raw file bytes.
  for (char c : std::string_view("EncryptedPackage")) {
    name += c;
    name += '\0';
  }
  return data.find(name) != std::string_view::npos;
}

ZipArchive::ZipArchive(std::string_view data, std::uint64_t max_unpacked_bytes)
    : max_unpacked_bytes_(max_unpacked_bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // A freep of 0 means libzip does not take ownership of the bytes, which is why the caller must
  // keep the data alive.
  zip_source_t* source = zip_source_buffer_create(data.data(), data.size(), 0, &error);
  if (source == nullptr) {
    zip_error_fini(&error);
    throw Exception(DamagedMessage("kein Speicher"));
  }
  archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive_ == nullptr) {
    // After a failed open the source still belongs to the caller and must be freed here. After a
    // successful open the archive owns it.
    zip_source_free(source);
    std::string detail = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw Exception(DamagedMessage("kein gültiges Zip-Archiv: " + detail));
  }
  zip_error_fini(&error);
}

ZipArchive::~ZipArchive() {
  // zip_discard closes the read-only archive without trying to write any changes.
  if (archive_ != nullptr) zip_discard(archive_);
}

std::int64_t ZipArchive::Locate(const std::string& name) const {
  // The lookup ignores case and lets libzip guess the encoding of the stored names.
  return zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
}

bool ZipArchive::Contains(const std::string& name) const {
  return Locate(name) >= 0;
}

std::uint64_t ZipArchive::StatedSize(const std::string& name) const {
  std::int64_t index = Locate(name);
  zip_stat_t stat;
  // A missing entry, a failed stat or a size the directory does not state all give 0 and not an
  // error, because the value only feeds progress.
  if (index < 0 || zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
      (stat.valid & ZIP_STAT_SIZE) == 0)
    return 0;
  return stat.size;
}

void ZipArchive::Stream(const std::string& name,
                        const std::function<bool(const char*, std::size_t)>& consume) {
  std::int64_t index = Locate(name);
  if (index < 0) throw Exception(DamagedMessage("es fehlt " + name));
  zip_stat_t stat;
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
    throw Exception(DamagedMessage(name));
  // The encryption check comes before zip_fopen_index, so a password-protected entry gives the
  // shared password message and not a generic damage message.
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE)
    throw Exception(EncryptedWorkbookMessage());
  std::unique_ptr<zip_file_t, ZipFileCloser> file(
      zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0));
  if (!file) throw Exception(DamagedMessage(name));
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
    if (got < 0) throw Exception(DamagedMessage(name));
    if (got == 0) return;
    // Bytes are counted before consume sees them. With a limit of 200 MiB, the read that goes past
    // it throws and the message reports "200 MB".
    unpacked_ += static_cast<std::uint64_t>(got);
    if (unpacked_ > max_unpacked_bytes_)
      throw Exception(Utf8ToAnsi("Die Arbeitsmappe ist zu groß: sie entpackt zu mehr als ") +
                      std::to_string(max_unpacked_bytes_ / (1024 * 1024)) + " MB.");
    // When consume returns false, the read ends quietly: the file handle is closed and no error is
    // raised.
    if (!consume(buffer.data(), static_cast<std::size_t>(got))) return;
  }
}

std::string ZipArchive::ReadAll(const std::string& name) {
  std::string text;
  Stream(name, [&text](const char* data, std::size_t size) {
    text.append(data, size);
    return true;
  });
  return text;
}

}  // namespace av
