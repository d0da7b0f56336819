#include "app/ScriptFile.h"

#include <optional>

#include "host/files/Printable.h"
#include "host/inputs/Rereadable.h"

namespace estirpe::app {

host::headless::Script ReadScriptFile(const std::string& path) {
  std::optional<host::inputs::Rereadable> source;
  try {
    source.emplace(host::inputs::Rereadable::Open(path, "script " + host::files::Printable(path)));
  } catch (const host::inputs::ReadError& error) {
    throw InputError(error.what());
  }
  return host::headless::ParseScript(std::move(*source), path);
}

}  // namespace estirpe::app
