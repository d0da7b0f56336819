#include "host/headless/PngWriter.h"

#include <png.h>

#include <stdexcept>
#include <vector>

#include "host/files/Names.h"
#include "host/files/OutputFile.h"

namespace estirpe::host::headless {

namespace {

// libpng leaves by longjmp on an error; the message is kept for the exception thrown after.
void OnError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

// The image goes into memory: the file is written, and its writes checked, in one piece after.
void Append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp /*png*/) {}

// Only plain values live in this frame, so the longjmp back into it skips no destructor.
bool WriteImage(std::string* out, std::string* error, int width, int height, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, OnError, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, Append, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string EncodePng(const Frame& frame) {
  const auto width = static_cast<std::size_t>(frame.width);
  std::vector<png_byte> bytes(width * static_cast<std::size_t>(frame.height) * 3);
  for (std::size_t i = 0; i < frame.pixels.size() && i * 3 + 2 < bytes.size(); ++i) {
    bytes[i * 3] = static_cast<png_byte>(frame.pixels[i] >> 16);
    bytes[i * 3 + 1] = static_cast<png_byte>(frame.pixels[i] >> 8);
    bytes[i * 3 + 2] = static_cast<png_byte>(frame.pixels[i]);
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(frame.height));
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = &bytes[y * width * 3];
  std::string error = "out of memory";
  std::string out;
  if (!WriteImage(&out, &error, frame.width, frame.height, rows.data())) {
    throw std::runtime_error("cannot make a PNG image: " + error);
  }
  return out;
}

void WritePng(const std::string& path, const Frame& frame) {
  files::WriteFile(files::PathOf(path), EncodePng(frame));
}

}  // namespace estirpe::host::headless
