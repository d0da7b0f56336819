#include "app/ScriptFile.h"

#include <optional>
#include <system_error>

#include "host/files/Printable.h"
#include "host/inputs/Rereadable.h"

namespace estirpe::app {

host::headless::Script ReadScriptFile(const std::string& path) {
  const std::string label = "script " + host::files::Printable(path);
  std::optional<host::inputs::Rereadable> source;
  try {
    source.emplace(host::inputs::Rereadable::Open(path, label));
  } catch (const std::system_error& error) {
    throw InputError("cannot read " + label + ": " + error.code().message());
  } catch (const host::inputs::ReadError& error) {
    throw InputError(error.what());
  }
  return host::headless::ParseScript(std::move(*source), path);
}

}  // namespace estirpe::app
