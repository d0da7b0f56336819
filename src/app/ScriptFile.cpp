#include "app/ScriptFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "host/files/Printable.h"

namespace estirpe::app {

host::headless::Script ReadScriptFile(const std::string& path) {
  const auto fail = [&](int error) {
    throw InputError("cannot read script " + host::files::Printable(path) + ": " +
                     std::generic_category().message(error));
  };
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) fail(errno);
  if (S_ISDIR(info.st_mode)) fail(EISDIR);
  std::ifstream file(path, std::ios::binary);
  if (!file) fail(errno);
  return host::headless::ParseScript(file, path);
}

}  // namespace estirpe::app
