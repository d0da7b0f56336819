#include "shell/StateChecksum.h"

#include "platform/Checksum.h"
#include "shell/StateReport.h"

namespace estirpe::shell {

std::uint64_t StateChecksum(const Program& program) {
  platform::Checksum hash;
  program.machine.HashState(hash);
  // The state dump names every variable of the program; what it leaves out is added here.
  hash.Add(StateJson(program));
  hash.Add(program.data.Position());
  hash.Add(program.shell.screenName);
  return hash.Value();
}

}  // namespace estirpe::shell
