#include "host/sdl/SdlHost.h"

#include <algorithm>
#include <bitset>
#include <chrono>
#include <deque>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/audio/SoundRecorder.h"
#include "host/process/FineTimer.h"
#include "host/process/StopSignals.h"
#include "host/realtime/Pacer.h"
#include "host/sdl/DisplayCheck.h"
#include "host/sdl/DisplayWatch.h"
#include "host/sdl/Gamepad.h"
#include "host/sdl/Presenter.h"
#include "host/sdl/ScreenLayout.h"
#include "host/sdl/SdlAudio.h"
#include "host/sdl/SdlHandles.h"
#include "host/sdl/SdlKeymap.h"
#include "host/sdl/WindowIcon.h"

namespace estirpe::host::sdl {

namespace {

std::runtime_error SdlFailure(const std::string& what) {
  return std::runtime_error("cannot " + what + ": " + SDL_GetError());
}

int InitialScale(const SdlOptions& options) {
  if (options.scale > 0) return options.scale;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 2;
  // Leave room for the window's frame and the desktop's panels.
  return WindowScaleFor(usable.w * 9 / 10, usable.h * 9 / 10);
}

// The longest a wait sleeps without looking at the signals and the display: SDL's sleeps go on
// through a signal (on the X connection as with no display). A fifth of a second keeps a stop
// prompt, and costs a frozen window 0.07% of a core where 50 ms would cost 0.3%.
constexpr int kLookMs = 200;

std::invalid_argument BadFrame(const Frame& frame) {
  return std::invalid_argument("frame of " + std::to_string(frame.width) + "x" +
                               std::to_string(frame.height) + " with " +
                               std::to_string(frame.pixels.size()) + " pixels");
}

void CheckPixels(const Frame& frame) {
  if (frame.width < 0 || frame.height < 0 ||
      frame.pixels.size() !=
          static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height)) {
    throw BadFrame(frame);
  }
}

bool IsEnter(SDL_Scancode code) {
  return code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
}

}  // namespace

struct SdlHost::Impl {
  explicit Impl(const SdlOptions& options);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void Pump();
  void Handle(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  void Queue(KeyEvent key);
  // Freezes or thaws the PC as the window's focus and minimising say.
  void FollowFocus();
  void ToggleFullscreen();
  void Draw();

  DisplayWatch display;  // first in, last out: it outlives the connection to the display
  SdlSubsystem video;
  realtime::Pacer pacer;
  // The waits' sleeps, as fine as the system has them while the window is open.
  process::FineTimer timer;
  audio::SoundRecorder* recorder;
  WindowPtr window;
  std::unique_ptr<Presenter> presenter;
  std::deque<Event> pending;
  // Not through Queue: without the focus SDL holds back a pad's presses but passes on its
  // releases, so the pad lets go of its own keys.
  Gamepad gamepad{[this](const KeyEvent& key) { pending.emplace_back(key); }};
  bool swallowEnterUp = false;
  bool redraw = false;
  bool closed = false;
  bool keepRunning = false;
  bool focused = true;  // until the window system says otherwise
  bool minimised = false;
  std::function<Frame(const std::string&)> statusText;
  std::bitset<128> held;  // the keys the PC has been told are down
  std::unique_ptr<SdlAudio> sound;
};

SdlHost::Impl::Impl(const SdlOptions& options)
    : video((SkipUnreachableDisplays(), SDL_INIT_VIDEO | SDL_INIT_EVENTS), "video"),
      recorder(options.recorder),
      keepRunning(options.keepRunning),
      statusText(options.statusText) {
  RequireDisplay();
  // Drawn on the processor, the window's pixels go to the display as they are, without a GL
  // texture in between (SDL_FRAMEBUFFER_ACCELERATION).
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);

  const int scale = InitialScale(options);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale, flags));
  if (!window) throw SdlFailure("open the window");
  display.Watch(window.get());
  SDL_SetWindowMinimumSize(window.get(), 320, 240);
  SetWindowIcon(*window, options.icon, options.iconSize);
  presenter = MakePresenter(window.get(), options.renderer);
  if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);

  SDL_StartTextInput();
  if (!options.mute) sound = std::make_unique<SdlAudio>(pacer);
  Draw();
}

SdlHost::Impl::~Impl() {
  if (!display.Lost()) return;
  // On a dead X connection SDL's close of the window waits for the server's answer for ever.
  // The process is ending: the window and the video are left to it, the rest closes as usual.
  static_cast<void>(window.release());
  video.Abandon();
}

void SdlHost::Impl::Pump() {
  gamepad.Update();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) Handle(event);
  if (redraw) Draw();
  if (sound) sound->Tend();
}

void SdlHost::Impl::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closed = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          redraw = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
          minimised = false;
          redraw = true;
          FollowFocus();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          minimised = true;
          FollowFocus();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focused = true;
          FollowFocus();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused = false;
          FollowFocus();
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(event.key);
      break;
    case SDL_TEXTINPUT:
      pending.emplace_back(TextEvent{event.text.text});
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // What the GPU held is gone; the redraw builds it again from the last frame.
      redraw = true;
      break;
    default:
      gamepad.Handle(event);
      break;
  }
}

void SdlHost::Impl::HandleKey(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  const bool down = key.type == SDL_KEYDOWN;
  // Alt+Enter is the window's, not the game's: neither its press nor its release goes on.
  if (IsEnter(code)) {
    if (down && (key.keysym.mod & KMOD_ALT) != 0) {
      if (key.repeat == 0) ToggleFullscreen();
      swallowEnterUp = true;
      return;
    }
    if (!down && swallowEnterUp) {
      swallowEnterUp = false;
      return;
    }
  }
  const std::uint8_t scanCode = PcScanCode(code);
  if (scanCode != 0) Queue(KeyEvent{scanCode, down});
}

void SdlHost::Impl::Queue(KeyEvent key) {
  held.set(key.scanCode, key.down);
  pending.emplace_back(key);
}

void SdlHost::Impl::FollowFocus() {
  if (keepRunning) return;
  if (focused && !minimised) {
    pacer.Thaw();
    return;
  }
  if (pacer.Frozen()) return;
  pacer.Freeze();
  // Keys held as the focus went are let go at once: the PC takes them in when it goes on,
  // and no key stays down in a game that waits for the player to come back.
  for (std::size_t code = 1; code < held.size(); ++code) {
    if (held.test(code)) Queue(KeyEvent{static_cast<std::uint8_t>(code), false});
  }
}

void SdlHost::Impl::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  redraw = true;
}

void SdlHost::Impl::Draw() {
  redraw = false;
  presenter->Redraw();
}

SdlHost::SdlHost(const SdlOptions& options) : impl_(std::make_unique<Impl>(options)) {}

SdlHost::~SdlHost() = default;

Cycles SdlHost::Wait(Cycles now, Cycles deadline) {
  Impl& impl = *impl_;
  impl.pacer.CatchUp(now);
  for (;;) {
    impl.Pump();
    // The run ends from a wait only, so a recording knows the moment for sure.
    process::ThrowIfInterrupted();
    if (impl.display.Lost()) {
      throw DisplayLost("lost the connection to the display " + impl.display.Name());
    }
    // The window's close is said once, as the window system says it once.
    if (std::exchange(impl.closed, false)) throw WindowClosed{};
    if (impl.pacer.Frozen()) {
      // Nothing moves until the window has the focus again; only window events wake this.
      SDL_WaitEventTimeout(nullptr, kLookMs);
      continue;
    }
    if (!impl.pending.empty()) {
      const Cycles stop = impl.pacer.StampArrival(now, deadline);
      impl.timer.SleepUntil(impl.pacer.RealTimeOf(stop));
      return stop;
    }
    const auto left = impl.pacer.RealTimeOf(deadline) - realtime::Pacer::Clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    // SDL's timeout has a millisecond's grain and may overshoot by one, so the last bit is
    // slept on the steady clock, which wakes much closer to the deadline and never before it.
    // A key pressed then is taken in at the deadline, at most 2 ms away.
    if (ms < 2) {
      impl.timer.SleepUntil(impl.pacer.RealTimeOf(deadline));
      return deadline;
    }
    const std::int64_t most =
        std::min<std::int64_t>(impl.gamepad.LookAfterMs().value_or(kLookMs), kLookMs);
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<std::int64_t>(ms - 1, most)));
  }
}

std::vector<Event> SdlHost::TakeEvents(Cycles /*now*/) {
  Impl& impl = *impl_;
  impl.Pump();
  std::vector<Event> events(std::make_move_iterator(impl.pending.begin()),
                            std::make_move_iterator(impl.pending.end()));
  impl.pending.clear();
  return events;
}

void SdlHost::Present(const Frame& frame) {
  if (frame.width <= 0 || frame.height <= 0) throw BadFrame(frame);
  CheckPixels(frame);
  impl_->presenter->Show(frame);
}

void SdlHost::ShowError(const std::string& text) {
  // The PC stands still while the box is up, as it does while the window has no focus.
  const bool frozen = impl_->pacer.Frozen();
  if (!frozen) impl_->pacer.Freeze();
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, SDL_GetWindowTitle(impl_->window.get()),
                           text.c_str(), impl_->window.get());
  if (!frozen) impl_->pacer.Thaw();
}

void SdlHost::ShowStatus(const std::string& line) {
  // Each word drawn alone, so that a strip too narrow for the line can break it: between the
  // fields, which two blanks part, where it can.
  StatusWords words;
  if (!line.empty() && impl_->statusText) {
    const auto draw = [this](const std::string& text) {
      Frame drawn = impl_->statusText(text);
      CheckPixels(drawn);
      return drawn;
    };
    words.space = draw(" ").width;
    for (std::size_t at = 0; at < line.size();) {
      std::size_t end = line.find("  ", at);
      if (end == std::string::npos) end = line.size();
      std::vector<Frame> field;
      for (std::size_t word = at; word < end;) {
        std::size_t blank = line.find(' ', word);
        if (blank == std::string::npos || blank > end) blank = end;
        if (blank > word) {
          Frame drawn = draw(line.substr(word, blank - word));
          // A word drawn as nothing is no word.
          if (drawn.width > 0 && drawn.height > 0) field.push_back(std::move(drawn));
        }
        word = blank + 1;
      }
      if (!field.empty()) words.fields.push_back(std::move(field));
      at = line.find_first_not_of(' ', end);
      if (at == std::string::npos) break;
    }
  }
  impl_->presenter->SetStatus(std::move(words));
}

std::bitset<128> SdlHost::KeysHeld() const {
  return impl_->held;
}

void SdlHost::PlayOut() {
  if (impl_->sound) impl_->sound->PlayOut(std::chrono::milliseconds(90));
}

void SdlHost::Sound(const SpeakerEntry& entry) {
  if (impl_->sound) impl_->sound->Queue(entry);
  if (impl_->recorder != nullptr) impl_->recorder->Add(entry);
}

Frame SdlHost::Capture() {
  return impl_->presenter->Capture();
}

bool SdlHost::DrawsOnGpu() const {
  return impl_->presenter->OnGpu();
}

void SdlHost::SetPadMapping(PadMapping mapping) {
  impl_->gamepad.SetMapping(std::move(mapping));
}

bool SdlHost::HasAudio() const {
  return impl_->sound && impl_->sound->IsOpen();
}

Cycles SdlHost::PacedNow() const {
  return impl_->pacer.EmulatedNow();
}

}  // namespace estirpe::host::sdl
