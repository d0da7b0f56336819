#pragma once
// Where a game played in the window keeps its record table when the command line does not say:
// players expect their scores to be there the next time, as every desktop game keeps them.

#include <filesystem>
#include <string>

#include "app/Options.h"

namespace estirpe::app {

// records.txt beside the program when portable.txt or records.txt is there (a copy carried on
// a USB stick keeps its table with it); else records.txt in `userFolder`, the system's place
// for the user's data of the program; empty when there is neither.
std::filesystem::path DefaultRecordFile(const std::filesystem::path& programFolder,
                                        const std::filesystem::path& userFolder);

// The record file of this run, as UTF-8: the one --records names; for a play session (neither
// headless nor a replay) without --no-records, the default one, its folder made if missing;
// empty when the table is kept in memory only. A folder that cannot be made is said in a note,
// and the table is then kept in memory only.
std::string RecordFileOfTheRun(const Options& options);

}  // namespace estirpe::app
