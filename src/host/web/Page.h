#pragma once
// The C++ side of the page: the few things the host asks of the browser, each one call into
// the page's script. This header does not include Emscripten.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace estirpe::host::web::page {

// The page's clock, in milliseconds.
double NowMs();
// Gives the browser back its thread for up to `ms` (the program's code waits meanwhile, through
// Asyncify); ends sooner when the page has news: input, a change of focus or size.
void Sleep(double ms);

struct Input {
  enum class Kind { kKeyDown, kKeyUp, kText, kControlDown, kControlUp, kPadDown, kPadUp };
  Kind kind = Kind::kKeyDown;
  // KeyboardEvent.code for keys, the characters for text, a control's name ("club"), a pad's
  // number and input ("0 start").
  std::string value;
};
// The next input that has arrived, oldest first.
std::optional<Input> TakeInput();

// Whether the tab shows and has the focus: otherwise the emulated PC stands still.
bool Active();
// The page's area for the picture, in device pixels, and whether it changed since last asked.
struct ViewSize {
  int width = 0;
  int height = 0;
  bool changed = false;
};
ViewSize TakeViewSize();

struct Area {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};
// Puts the part `dirty` of `rgba` (the frame blown up by whole numbers, 4 bytes a pixel) on the
// canvas; the page stretches the canvas smoothly to `picture` of its area. `whole` puts all of
// it and lays the canvas out anew.
void Draw(std::span<const std::uint8_t> rgba, int width, int height, Area dirty, Area picture,
          bool whole);

// The sample rate of the page's sound while it plays, 0 while it does not (not started yet,
// muted, or no sound at all).
int AudioRate();
// Hands the audio worklet the entries queued since the last call (four numbers each: start
// step, frequency, sound steps, silent steps) and the stream sample sounding now; `frozen`
// when the PC stands still, `quiet` when nothing has sounded for a while and the page may rest
// its audio.
void PostSound(std::span<const double> entries, std::int64_t nowSample, bool frozen, bool quiet);

// Which of the touch controls the page shows, by name: "menu", "game", "keys", "go-on", "name"
// (the device's keyboard, for a name) or "none".
void ShowPanel(std::string_view name);

// The program's one-line error report, shown over the picture.
void Report(std::string_view line);
// The program has ended: the page offers to start it again.
void ShowEnd();
// A scripted run's outcome, for whoever drives the page (window.estirpeScriptResult).
void PublishResult(std::string_view json);
// Whether the page has asked what the program shows and holds (window.estirpe.inspect()), and
// the answer to it: {"state": STATE, "text": SCREEN}.
bool InspectionAsked();
void AnswerInspection(std::string_view json);
// A parameter of the page's address, if it is there.
std::optional<std::string> Query(std::string_view name);

// ---- the record table kept in the browser's storage (site/records.js) ----
// Waits until this tab holds the lock on the stored records, which other tabs of the site then
// wait for, until UnlockRecords. Goes on at once in a browser without such locks.
void LockRecords();
void UnlockRecords();
// The stored table's text, nothing when none is stored; `usable` false when the storage cannot
// be used at all.
struct StoredRecords {
  bool usable = true;
  std::optional<std::string> text;
};
StoredRecords ReadRecords();
// Stores `text` as the table; false when the storage refuses it.
bool WriteRecords(std::string_view text);
// Moves the stored text to a key that holds nothing yet (kKept, and that key). A text too large
// to be kept twice within the storage's quota is offered as a download and removed (kOffered,
// and the file's name). kRefused when the storage refuses (the text then stays where it was).
struct SetAside {
  enum class Where { kRefused, kKept, kOffered };
  Where where = Where::kRefused;
  std::string name;
};
SetAside SetRecordsAside();
// A one-line notice for the player at the page's top edge.
void Notice(std::string_view line);

// ---- recordings: the session's, and one to replay (site/replays.js) ----
// Whether the page has asked for the session's recording so far (window.estirpe.recording()).
bool RecordingAsked();
// Answers the page with the recording's text, its bytes as they are; `last` once the session
// has ended, when the page keeps this text to answer later questions with.
void AnswerRecording(std::string_view text, bool last);
// Tells the page that this run is not recorded (a scripted run): its questions get null.
void NoRecording();
// A recording the page was given to replay (in its address, dropped on it or picked): its name
// as the player gave it and its bytes, whole (a NUL among them too), or why the page could not
// read it. Waits while the page decodes it.
struct CarriedRecording {
  std::string name;
  std::string bytes;
  std::optional<std::string> refusal;
};
std::optional<CarriedRecording> RecordingToReplay();
// How a replay ended, for whoever drives the page (window.estirpeReplayResult).
void PublishReplayResult(std::string_view json);
// Where a replay being watched stands, in the bar below the picture; empty: none.
void ShowReplayStatus(std::string_view line);

}  // namespace estirpe::host::web::page
