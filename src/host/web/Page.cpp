#include "host/web/Page.h"

#include <emscripten.h>

#include <vector>

// Each function below is one call into the page's script (site/page.js), which keeps the
// page's state in Module.estirpe.

// clang-format off
EM_JS(void, estirpe_page_sleep, (double ms), {
  Asyncify.handleSleep(function(wakeUp) { Module.estirpe.sleep(ms, wakeUp); });
});
EM_JS(int, estirpe_page_take_input, (char* buffer, int size), {
  return Module.estirpe.takeInput(buffer, size);
});
EM_JS(int, estirpe_page_active, (), { return Module.estirpe.active() ? 1 : 0; });
EM_JS(int, estirpe_page_view_size, (int* width, int* height), {
  return Module.estirpe.viewSize(width, height);
});
EM_JS(void, estirpe_page_draw, (const std::uint8_t* rgba, int width, int height, int dx, int dy,
                                int dw, int dh, int px, int py, int pw, int ph, int whole), {
  Module.estirpe.draw(rgba, width, height, dx, dy, dw, dh, px, py, pw, ph, whole);
});
EM_JS(int, estirpe_page_audio_rate, (), { return Module.estirpe.audioRate(); });
EM_JS(void, estirpe_page_post_sound, (const double* entries, int count, double nowSample,
                                     int frozen, int quiet), {
  Module.estirpe.postSound(entries, count, nowSample, frozen, quiet);
});
EM_JS(void, estirpe_page_show_panel, (const char* name), {
  Module.estirpe.showPanel(UTF8ToString(name));
});
EM_JS(void, estirpe_page_report, (const char* line), {
  Module.estirpe.report(UTF8ToString(line));
});
EM_JS(void, estirpe_page_show_end, (), { Module.estirpe.showEnd(); });
EM_JS(void, estirpe_page_publish, (const char* json), {
  Module.estirpe.publish(UTF8ToString(json));
});
EM_JS(int, estirpe_page_inspection_asked, (), { return Module.estirpe.inspectionAsked(); });
EM_JS(void, estirpe_page_answer_inspection, (const char* json), {
  Module.estirpe.answerInspection(UTF8ToString(json));
});
EM_JS(int, estirpe_page_query, (const char* name, char* buffer, int size), {
  return Module.estirpe.query(UTF8ToString(name), buffer, size);
});
// The record table in the browser's storage (site/records.js).
EM_JS(void, estirpe_records_lock, (), {
  Asyncify.handleSleep(function(wakeUp) { Module.estirpe.recordsLock(wakeUp); });
});
EM_JS(void, estirpe_records_unlock, (), { Module.estirpe.recordsUnlock(); });
EM_JS(int, estirpe_records_read, (char* buffer, int size, int* length), {
  return Module.estirpe.recordsRead(buffer, size, length);
});
EM_JS(int, estirpe_records_write, (const char* text), {
  return Module.estirpe.recordsWrite(UTF8ToString(text));
});
EM_JS(int, estirpe_records_set_aside, (char* buffer, int size), {
  return Module.estirpe.recordsSetAside(buffer, size);
});
EM_JS(void, estirpe_page_notice, (const char* line), {
  Module.estirpe.notice(UTF8ToString(line));
});
EM_JS(void, estirpe_page_replay_status, (const char* line), {
  Module.estirpe.showReplayStatus(UTF8ToString(line));
});
// Recordings (site/replays.js).
EM_JS(int, estirpe_recording_asked, (), { return Module.estirpe.recordingAsked(); });
EM_JS(void, estirpe_recording_answer, (const char* bytes, int length, int last), {
  Module.estirpe.answerRecording(HEAPU8.slice(bytes, bytes + length), last !== 0);
});
EM_JS(void, estirpe_recording_none, (), { Module.estirpe.noRecording(); });
EM_JS(int, estirpe_replay_wait, (), {
  return Asyncify.handleSleep(function(wakeUp) { Module.estirpe.replayWait(wakeUp); });
});
EM_JS(int, estirpe_replay_read, (int part, char* buffer, int size, int* length), {
  return Module.estirpe.replayRead(part, buffer, size, length);
});
EM_JS(void, estirpe_replay_publish, (const char* json), {
  Module.estirpe.replayPublish(UTF8ToString(json));
});
// clang-format on

namespace estirpe::host::web::page {

double NowMs() {
  return emscripten_get_now();
}

void Sleep(double ms) {
  estirpe_page_sleep(ms);
}

std::optional<Input> TakeInput() {
  std::vector<char> buffer(64);
  for (;;) {
    const int kind = estirpe_page_take_input(buffer.data(), static_cast<int>(buffer.size()));
    // A negative answer asks for a larger buffer, as large as its size.
    if (kind < 0) {
      buffer.resize(static_cast<std::size_t>(-kind));
      continue;
    }
    if (kind == 0) return std::nullopt;
    // The page numbers the kinds from 1, in the order of Input::Kind.
    if (kind > static_cast<int>(Input::Kind::kPadUp) + 1) continue;
    Input input;
    input.kind = static_cast<Input::Kind>(kind - 1);
    input.value = buffer.data();
    return input;
  }
}

bool Active() {
  return estirpe_page_active() != 0;
}

ViewSize TakeViewSize() {
  ViewSize size;
  size.changed = estirpe_page_view_size(&size.width, &size.height) != 0;
  return size;
}

void Draw(std::span<const std::uint8_t> rgba, int width, int height, Area dirty, Area picture,
          bool whole) {
  estirpe_page_draw(rgba.data(), width, height, dirty.x, dirty.y, dirty.w, dirty.h, picture.x,
                    picture.y, picture.w, picture.h, whole ? 1 : 0);
}

int AudioRate() {
  return estirpe_page_audio_rate();
}

void PostSound(std::span<const double> entries, std::int64_t nowSample, bool frozen, bool quiet) {
  estirpe_page_post_sound(entries.data(), static_cast<int>(entries.size()),
                          static_cast<double>(nowSample), frozen ? 1 : 0, quiet ? 1 : 0);
}

void ShowPanel(std::string_view name) {
  estirpe_page_show_panel(std::string(name).c_str());
}

void Report(std::string_view line) {
  estirpe_page_report(std::string(line).c_str());
}

void ShowEnd() {
  estirpe_page_show_end();
}

void PublishResult(std::string_view json) {
  estirpe_page_publish(std::string(json).c_str());
}

bool InspectionAsked() {
  return estirpe_page_inspection_asked() != 0;
}

void AnswerInspection(std::string_view json) {
  estirpe_page_answer_inspection(std::string(json).c_str());
}

std::optional<std::string> Query(std::string_view name) {
  const std::string key(name);
  std::vector<char> buffer(256);
  for (;;) {
    const int got = estirpe_page_query(key.c_str(), buffer.data(), static_cast<int>(buffer.size()));
    if (got == 0) return std::nullopt;
    if (got < 0) {
      buffer.resize(static_cast<std::size_t>(-got));
      continue;
    }
    return std::string(buffer.data());
  }
}

void LockRecords() {
  estirpe_records_lock();
}

void UnlockRecords() {
  estirpe_records_unlock();
}

StoredRecords ReadRecords() {
  std::vector<char> buffer(512);
  for (;;) {
    // 0: nothing stored, 1: the text, `length` bytes of it (it may hold a NUL), 2: no storage
    // to be used; a negative answer asks for a larger buffer, as large as its size.
    int length = 0;
    const int answer =
        estirpe_records_read(buffer.data(), static_cast<int>(buffer.size()), &length);
    if (answer < 0) {
      buffer.resize(static_cast<std::size_t>(-answer));
      continue;
    }
    StoredRecords stored;
    stored.usable = answer != 2;
    if (answer == 1) stored.text.emplace(buffer.data(), static_cast<std::size_t>(length));
    return stored;
  }
}

bool WriteRecords(std::string_view text) {
  return estirpe_records_write(std::string(text).c_str()) != 0;
}

SetAside SetRecordsAside() {
  std::vector<char> buffer(64);
  for (;;) {
    // 0: refused, 1: the key it is kept under, 2: the download's name, negative: a larger
    // buffer, as above.
    const int answer = estirpe_records_set_aside(buffer.data(), static_cast<int>(buffer.size()));
    if (answer < 0) {
      buffer.resize(static_cast<std::size_t>(-answer));
      continue;
    }
    SetAside aside;
    if (answer == 0) return aside;
    aside.where = answer == 2 ? SetAside::Where::kOffered : SetAside::Where::kKept;
    aside.name = buffer.data();
    return aside;
  }
}

void ShowReplayStatus(std::string_view line) {
  estirpe_page_replay_status(std::string(line).c_str());
}

void Notice(std::string_view line) {
  estirpe_page_notice(std::string(line).c_str());
}

bool RecordingAsked() {
  return estirpe_recording_asked() != 0;
}

void AnswerRecording(std::string_view text, bool last) {
  estirpe_recording_answer(text.data(), static_cast<int>(text.size()), last ? 1 : 0);
}

void NoRecording() {
  estirpe_recording_none();
}

namespace {

// One part of the recording to replay: 0 its name, 1 its bytes, 2 why it was refused; each
// `length` bytes long, a NUL among them kept.
std::string ReplayPart(int part) {
  std::vector<char> buffer(256);
  for (;;) {
    int length = 0;
    const int got =
        estirpe_replay_read(part, buffer.data(), static_cast<int>(buffer.size()), &length);
    if (got < 0) {
      buffer.resize(static_cast<std::size_t>(-got));
      continue;
    }
    return std::string(buffer.data(), static_cast<std::size_t>(length));
  }
}

}  // namespace

std::optional<CarriedRecording> RecordingToReplay() {
  // 0: none, 1: a recording to replay, 2: one the page could not read.
  const int answer = estirpe_replay_wait();
  if (answer == 0) return std::nullopt;
  CarriedRecording carried;
  carried.name = ReplayPart(0);
  if (answer == 2) {
    carried.refusal = ReplayPart(2);
  } else {
    carried.bytes = ReplayPart(1);
  }
  return carried;
}

void PublishReplayResult(std::string_view json) {
  estirpe_replay_publish(std::string(json).c_str());
}

}  // namespace estirpe::host::web::page
