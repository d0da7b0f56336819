#include "RgbaPng.h"

#include <png.h>

#include <new>
#include <stdexcept>
#include <string>

namespace estirpe::icon {

namespace {

struct Output {
  std::vector<unsigned char> bytes;
  std::string error = "out of memory";
};

// libpng leaves by longjmp on an error; the message is kept for the exception thrown after.
void OnError(png_structp png, png_const_charp message) {
  static_cast<Output*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

// No exception may pass through libpng's C frames: a failure to grow becomes libpng's error.
void OnWrite(png_structp png, png_bytep data, png_size_t length) {
  auto& bytes = static_cast<Output*>(png_get_io_ptr(png))->bytes;
  try {
    bytes.insert(bytes.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}

void OnFlush(png_structp) {}

// Only plain values live in this frame, so the longjmp back into it skips no destructor.
bool EncodeImage(Output* output, int size, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, output, OnError, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, output, OnWrite, OnFlush);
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

std::vector<unsigned char> EncodeRgbaPng(const Icon& icon) {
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
  Output output;
  if (!EncodeImage(&output, icon.size, rows.data())) {
    throw std::runtime_error("cannot make the " + std::to_string(icon.size) + "x" +
                             std::to_string(icon.size) + " PNG: " + output.error);
  }
  return std::move(output.bytes);
}

}  // namespace estirpe::icon
