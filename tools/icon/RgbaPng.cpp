#include "RgbaPng.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace estirpe::icon {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng leaves by longjmp on an error; the message is kept for the exception thrown after.
void OnError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

// Only plain values live in this frame, so the longjmp back into it skips no destructor.
bool WriteImage(std::FILE* file, std::string* error, int size, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, OnError, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void WriteRgbaPng(const std::filesystem::path& path, const Icon& icon) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error("cannot write " + path.string());
  std::vector<png_byte> bytes(icon.argb.size() * 4);
  for (std::size_t i = 0; i < icon.argb.size(); ++i) {
    const std::uint32_t pixel = icon.argb[i];
    bytes[i * 4] = static_cast<png_byte>(pixel >> 16);
    bytes[i * 4 + 1] = static_cast<png_byte>(pixel >> 8);
    bytes[i * 4 + 2] = static_cast<png_byte>(pixel);
    bytes[i * 4 + 3] = static_cast<png_byte>(pixel >> 24);
  }
  const auto stride = static_cast<std::size_t>(icon.size) * 4;
  std::vector<png_bytep> rows(static_cast<std::size_t>(icon.size));
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = &bytes[y * stride];
  std::string error = "out of memory";
  if (!WriteImage(file.get(), &error, icon.size, rows.data()) || std::fflush(file.get()) != 0) {
    throw std::runtime_error("cannot write " + path.string() + ": " + error);
  }
}

}  // namespace estirpe::icon
