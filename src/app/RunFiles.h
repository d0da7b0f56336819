#pragma once
// The files one run reads and writes, all named before it starts: two names that are one file
// (the same name, or names that reach one file through links) would destroy an input or an
// output, so such a run is refused before anything is written.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Options.h"

namespace estirpe::app {

// A command line that cannot run as it stands, found after its options were read.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RunFile {
  std::string name;  // as a message names it: "--wav x.wav", "s.txt:4: shot x.png"
  std::filesystem::path path;
  bool written = false;
  // Files of one kind of a script's command ("shot"): written again and again by one command
  // kind, a file is theirs to overwrite or append to, under any of its names.
  std::string kind;
};

// A file that a script's shot, text or state command writes, at its first line.
struct ScriptOutput {
  std::string file;
  int line = 0;
  std::string command;
};

// The data files in `dataDirectory`, the files the options name, and the script's outputs.
std::vector<RunFile> FilesOfTheRun(const Options& options,
                                   const std::filesystem::path& dataDirectory,
                                   const std::vector<ScriptOutput>& scriptOutputs);

// Throws UsageError "A: COM1 names a device, not a file" for the first file whose name the system
// keeps for a port or a printer (Windows' COM1, LPT1, AUX, PRN, with any extension): writing or
// reading one would talk to the device, or wait on it for ever.
void CheckNoDevices(const std::vector<RunFile>& files);

// Throws UsageError "A and B are the same file" for the first two files that are one, where at
// least one of them is written (reading a file twice harms nothing).
void CheckDistinct(const std::vector<RunFile>& files);

}  // namespace estirpe::app
