#include "app/RecordPlace.h"

#include <iostream>
#include <system_error>

#include "host/files/Names.h"
#include "host/files/Printable.h"
#include "host/process/ProgramFile.h"

namespace estirpe::app {

namespace {

constexpr const char* kRecordFileName = "records.txt";

}  // namespace

std::filesystem::path DefaultRecordFile(const std::filesystem::path& programFolder,
                                        const std::filesystem::path& userFolder) {
  if (!programFolder.empty()) {
    std::error_code error;
    for (const char* mark : {"portable.txt", kRecordFileName}) {
      if (std::filesystem::exists(programFolder / mark, error)) {
        return programFolder / kRecordFileName;
      }
    }
  }
  if (userFolder.empty()) return {};
  return userFolder / kRecordFileName;
}

std::string RecordFileOfTheRun(const Options& options) {
  if (!options.recordTableFile.empty()) return options.recordTableFile;
  if (options.noRecords || options.headless || !options.replayFile.empty()) return {};
  const std::filesystem::path file = DefaultRecordFile(host::process::ProgramFile().parent_path(),
                                                       host::process::UserDataFolder());
  if (file.empty()) return {};
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) {
    std::cerr << "estirpe: note: the records are kept only while the program runs: cannot make "
              << host::files::Printable(host::files::Utf8Of(file.parent_path())) << ": "
              << error.message() << '\n';
    return {};
  }
  return host::files::Utf8Of(file);
}

}  // namespace estirpe::app
