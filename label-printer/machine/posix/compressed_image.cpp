/*
 * Recognises gzip and zip data by its first bytes and unpacks it into the caller's vector, 64 KiB
 * at a time. Both unpackers empty the vector first and compare its size with the limit before each
 * append. After a failure it may hold the part unpacked so far, so only an empty answer means the
 * bytes are complete.
 */
#include "compressed_image.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <memory>

#include "size_words.h"

namespace tarvin {

namespace {

constexpr const char* kDamaged = "The compressed image is damaged.";

std::string tooLarge(size_t limit) {
  return "The image unpacks to more than " + sizeInWords(limit) + ".";
}

bool hasImageExtension(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* extension : {".img", ".ima", ".imd"}) {
    if (name.ends_with(extension)) return true;
  }
  return false;
}

}  // namespace

bool isGzip(std::span<const uint8_t> start) {
  return start.size() >= 2 && start[0] == 0x1F && start[1] == 0x8B;
}

bool isZip(std::span<const uint8_t> start) {
  return start.size() >= 4 && start[0] == 'P' && start[1] == 'K' && start[2] == 3 && start[3] == 4;
}

std::string gunzip(std::span<const uint8_t> packed, size_t limit, std::vector<uint8_t>& out) {
  out.clear();
  // zlib counts its input in an unsigned int; a longer span would be cut short by the cast below.
  if (packed.size() > UINT_MAX) return tooLarge(limit);
  z_stream stream{};
  // 15 + 16: a gzip header and trailer around the deflate stream.
  if (inflateInit2(&stream, 15 + 16) != Z_OK) return kDamaged;
  std::unique_ptr<z_stream, int (*)(z_stream*)> closer(&stream, inflateEnd);
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = static_cast<uInt>(packed.size());
  std::array<uint8_t, 64 * 1024> chunk{};
  for (;;) {
    stream.next_out = chunk.data();
    stream.avail_out = chunk.size();
    // Z_BUF_ERROR here means the stream ends before its end: cut short.
    const int status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) return kDamaged;
    const size_t made = chunk.size() - stream.avail_out;
    // Tested before the append, so out may reach the limit but not pass it: with a limit of
    // 1,474,560 and 1,441,792 bytes held, a piece of 32,768 still fits and one of 32,769 does not.
    if (out.size() + made > limit) return tooLarge(limit);
    out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(made));
    if (status != Z_STREAM_END) continue;
    // Another member may follow, as gzip writes for files joined with cat;
    // anything else after the end is ignored, as gzip ignores it.
    if (!isGzip(std::span<const uint8_t>(stream.next_in, stream.avail_in))) return "";
    // The reset keeps next_in and avail_in, so decoding goes on at the next member's header and
    // appends to the same vector.
    if (inflateReset(&stream) != Z_OK) return kDamaged;
  }
}

std::string unzipImage(std::span<const uint8_t> packed, size_t limit, std::vector<uint8_t>& out,
                       std::string& innerName) {
  out.clear();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(packed.data(), packed.size(), 0, &error);
  if (source == nullptr) return kDamaged;
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (archive == nullptr) {
    // A failed open leaves the source with the caller; after a successful one the archive owns it
    // and zip_discard releases it.
    zip_source_free(source);
    return kDamaged;
  }
  std::unique_ptr<zip_t, void (*)(zip_t*)> closer(archive, zip_discard);
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  zip_int64_t chosen = -1;
  // Stops at the first match: of README.TXT, DISK1.IMG and DISK2.IMA, index 1 is chosen. A sole
  // entry is taken whatever its name.
  for (zip_int64_t index = 0; index < entries && chosen < 0; ++index) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(index), 0);
    if (name != nullptr && (entries == 1 || hasImageExtension(name))) chosen = index;
  }
  if (chosen < 0) return "The zip archive holds no disk image.";
  innerName = zip_get_name(archive, static_cast<zip_uint64_t>(chosen), 0);
  zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(chosen), 0);
  if (file == nullptr) return kDamaged;
  // Declared after closer and so destroyed before it: the entry must be closed while its archive
  // is still open.
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> fileCloser(file, zip_fclose);
  std::array<uint8_t, 64 * 1024> chunk{};
  for (;;) {
    const zip_int64_t got = zip_fread(file, chunk.data(), chunk.size());
    if (got < 0) return kDamaged;
    if (got == 0) break;
    if (out.size() + static_cast<size_t>(got) > limit) return tooLarge(limit);
    out.insert(out.end(), chunk.begin(), chunk.begin() + got);
  }
  return "";
}

}  // namespace tarvin
