#pragma once
// The seam between a replay and the live game that a player takes over from it: the recording
// of the taken-over game starts with what was replayed.

#include "host/record/Recording.h"
#include "host/record/RecordingHost.h"
#include "host/record/ReplayHost.h"

namespace estirpe::host::record {

// A game taken over at `at` from the replay of `replayed`: `writer` gets `header`, the records
// replayed up to there and the take-over, and `recorder` (above the replay) writes into it from
// then on, starting with the state's checksum at its first look (at `at` itself when the
// take-over came at a look), so that a replay of it checks the very state that was handed over.
void CarryOn(const Recording& replayed, const ReplayHost& replay, const Header& header,
             RecordingWriter& writer, RecordingHost& recorder, Cycles at);

}  // namespace estirpe::host::record
