#pragma once
// Reading the script of a headless run from the file the user named.

#include <stdexcept>
#include <string>

#include "host/headless/Script.h"

namespace estirpe::app {

// An input file the user gave cannot be read.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws InputError when the file cannot be read, host::headless::ScriptError when a line is
// wrong. A pipe will do (a script made on the fly: it is copied into an anonymous temporary
// file as it is first read); a directory will not.
host::headless::Script ReadScriptFile(const std::string& path);

}  // namespace estirpe::app
