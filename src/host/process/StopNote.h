#pragma once
// The note a stop signal leaves, shared by the systems' handlers: the first signal caught is
// the one that ends the run. Safe to call from a signal handler or a handler's own thread.

namespace estirpe::host::process {

void NoteStop(int signal) noexcept;
// Flushes the standard streams, as the process is about to end by a stop signal.
void FlushForEnd();

}  // namespace estirpe::host::process
