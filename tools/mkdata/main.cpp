// estirpe_mkdata ASSETS_DIR OUT_DIR: builds T1.CMP, T2.CMP, T3.CMP and TECLAINT.BIN from the
// source art and writes them to OUT_DIR. Any bad asset stops it before a file is written.

#include <exception>
#include <filesystem>
#include <iostream>

#include "DataFile.h"
#include "DataFiles.h"

int main(int argc, char** argv) {
  namespace mk = estirpe::mkdata;
  if (argc != 3) {
    std::cerr << "usage: estirpe_mkdata ASSETS_DIR OUT_DIR\n";
    return 2;
  }
  try {
    const std::filesystem::path outDir = argv[2];
    const std::vector<mk::DataFile> files = mk::BuildDataFiles(argv[1]);
    std::filesystem::create_directories(outDir);
    for (const mk::DataFile& file : files) mk::WriteFile(outDir / file.name, file.bytes);
  } catch (const std::exception& error) {
    std::cerr << "estirpe_mkdata: error: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
