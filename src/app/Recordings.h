#pragma once
// What ties a recording to this program: its header, made from the data files in use, and the
// checks that refuse a recording made with other data files before anything runs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "host/record/CarryOn.h"
#include "host/record/Recording.h"
#include "host/record/RecordingHost.h"
#include "host/record/ReplayHost.h"
#include "platform/DataFiles.h"
#include "shell/Program.h"

namespace estirpe::app {

// The header of a new recording of a run with `seed` on these data files, starting with the
// record table `records`. Throws PlatformError when a data file cannot be read, as loading it
// would.
host::record::Header RecordingHeader(const platform::DataFiles& files, std::uint64_t seed,
                                     const shell::RecordTable& records = {});

// The record table a recorded run started with.
shell::RecordTable StartingTable(const host::record::Header& header);

// Reads the recording to replay and checks it against the data files in use. Throws
// host::record::RecordingError naming the file for one that cannot be read, is damaged, or was
// made with other data files. `file` is the name as given (UTF-8).
host::record::Recording ReadReplay(const std::string& file, const platform::DataFiles& files);
// The same for a file that messages name `shown` (already printable), not by its path: a
// page's own copy of what the player opened.
host::record::Recording ReadReplay(const std::string& file, const std::string& shown,
                                   const platform::DataFiles& files);

// What to say of a recording made by another version of the program, which is still replayed:
// whether it does the same is for its checksums to tell.
std::optional<std::string> VersionNote(const std::string& file, const host::record::Header& header);

// What a recording and a replay take of the program that `program` points at (set before the
// first look): the checksum, with its parts, and what a replay says of a state that differs.
host::record::RecordingHost::StateChecksum RecordingSums(const shell::Program* const& program);
host::record::ReplayHost::StateChecksum ReplaySum(const shell::Program* const& program);
host::record::ReplayHost::StateNotes ReplayNotes(const shell::Program* const& program);

}  // namespace estirpe::app
