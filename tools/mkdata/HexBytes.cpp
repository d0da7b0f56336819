/*
 * Reads text into raw bytes line by line: the comment is cut off, the rest is split at white
 * space, and HexDigit turns the two characters of a word into a byte.
 */
#include "HexBytes.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include "AssetError.h"

namespace estirpe::mkdata {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

}  // namespace

std::vector<std::uint8_t> ReadHexBytes(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw AssetError(file, std::filesystem::exists(file) ? "cannot be read" : "is missing");

  std::vector<std::uint8_t> bytes;
  std::string text;
  int lineNumber = 0;
  while (std::getline(in, text)) {
    ++lineNumber;
    // Without a comment mark the search gives npos, and substr then keeps the whole line.
    text = text.substr(0, text.find_first_of("#;"));
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
      // The length is tested before indexing, so "F" or "0x1F" ends in the same error as a bad
      // digit.
      const int high = word.size() == 2 ? HexDigit(word[0]) : -1;
      const int low = word.size() == 2 ? HexDigit(word[1]) : -1;
      if (high < 0 || low < 0) {
        throw AssetError(file, lineNumber, "'" + word + "' is not a byte of two hex digits");
      }
      bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
  }
  if (in.bad()) throw AssetError(file, "read failed");
  return bytes;
}

}  // namespace estirpe::mkdata
