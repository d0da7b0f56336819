#include "host/web/WebHost.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

#include "host/sdl/FrameDiff.h"
#include "host/sdl/ScreenLayout.h"
#include "host/web/JsonText.h"
#include "host/web/Page.h"
#include "host/web/WebKeymap.h"

namespace estirpe::host::web {

namespace {

using Clock = realtime::Pacer::Clock;

// The longest a wait sleeps at once; the page wakes it sooner for anything new.
constexpr double kLongestSleepMs = 1000;
// The longest the last sound may hold up the end of the program.
constexpr std::chrono::milliseconds kLongestPlayOut{200};

double MsUntil(Clock::time_point when) {
  return std::chrono::duration<double, std::milli>(when - Clock::now()).count();
}

}  // namespace

WebHost::WebHost() {
  Pump();
}

void WebHost::Pump() {
  using Kind = page::Input::Kind;
  while (const std::optional<page::Input> input = page::TakeInput()) {
    switch (input->kind) {
      case Kind::kText:
        pending_.emplace_back(TextEvent{input->value});
        continue;
      case Kind::kControlDown:
      case Kind::kControlUp:
        OnControl(input->value, input->kind == Kind::kControlDown);
        continue;
      case Kind::kPadDown:
      case Kind::kPadUp:
        OnPad(input->value, input->kind == Kind::kPadDown);
        continue;
      case Kind::kKeyDown:
      case Kind::kKeyUp:
        break;
    }
    const std::uint8_t scanCode = PcScanCode(input->value);
    if (scanCode != 0) {
      pending_.emplace_back(KeyEvent{scanCode, input->kind == page::Input::Kind::kKeyDown});
    }
  }
  if (page::Active()) {
    pacer_.Thaw();
  } else {
    pacer_.Freeze();
  }
  const page::ViewSize size = page::TakeViewSize();
  viewWidth_ = size.width;
  viewHeight_ = size.height;
  if (size.changed && !last_.pixels.empty()) Draw({}, true);
  // A question asked before the program is there waits for it.
  if (inspector_ != nullptr && page::InspectionAsked()) Answer();
  if (recording_ && page::RecordingAsked()) page::AnswerRecording(recording_(), false);
}

void WebHost::OnControl(const std::string& name, bool down) {
  const std::optional<Control> control = ControlNamed(name);
  if (!control) return;
  if (!down) {
    controls_.Lift(name);
    return;
  }
  const bool choice = *control >= Control::kMenu1;
  controls_.Press(name, view_ != nullptr ? view_->KeyOf(*control) : 0, choice,
                  ControlKeys::kShortestTap);
}

void WebHost::OnPad(const std::string& value, bool down) {
  // "0 start": the pad's number and its input; each pad presses on its own.
  const std::size_t blank = value.find(' ');
  if (blank == std::string::npos) return;
  const std::optional<PadInput> input = PadInputNamed(std::string_view(value).substr(blank + 1));
  if (!input) return;
  const std::string source = "pad " + value;
  if (!down) {
    controls_.Lift(source);
    return;
  }
  // As a pad does on the desktop: down while it is held, no longer.
  controls_.Press(source, view_ != nullptr ? view_->KeyOf(*input) : 0, false, 0);
}

void WebHost::Answer() {
  page::AnswerInspection("{\"state\": " + inspector_->StateJson() +
                         ", \"text\": " + JsonString(inspector_->ScreenText()) + "}");
}

Cycles WebHost::Wait(Cycles now, Cycles deadline) {
  pacer_.CatchUp(now);
  for (;;) {
    Pump();
    speaker_.Feed(pacer_.EmulatedNow(), pacer_.Frozen());
    if (!pending_.empty() || controls_.HasNews()) {
      const Cycles stop = pacer_.StampArrival(now, deadline);
      const double left = MsUntil(pacer_.RealTimeOf(stop));
      if (left >= 1) page::Sleep(left);
      return stop;
    }
    if (pacer_.Frozen()) {
      page::Sleep(kLongestSleepMs);
      continue;
    }
    const double left = MsUntil(pacer_.RealTimeOf(deadline));
    if (left <= 0) return deadline;
    page::Sleep(std::min(left, kLongestSleepMs));
  }
}

void WebHost::ShowStatus(const std::string& line) {
  page::ShowReplayStatus(line);
}

void WebHost::PlayOut() {
  const auto left = std::min(speaker_.PlayOutTime(pacer_.EmulatedNow()), kLongestPlayOut);
  if (left.count() > 0) page::Sleep(static_cast<double>(left.count()));
}

std::vector<Event> WebHost::TakeEvents(Cycles now) {
  Pump();
  std::vector<Event> events;
  events.swap(pending_);
  if (view_ != nullptr) {
    controls_.Take(now, view_->Progress(), events);
    const Panel panel = view_->Wanted();
    if (panel != panel_) {
      panel_ = panel;
      page::ShowPanel(PanelName(panel));
    }
  }
  return events;
}

void WebHost::Present(const Frame& frame) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() != static_cast<std::size_t>(frame.width) * frame.height) {
    throw std::invalid_argument("frame of " + std::to_string(frame.width) + "x" +
                                std::to_string(frame.height) + " with " +
                                std::to_string(frame.pixels.size()) + " pixels");
  }
  const std::vector<sdl::Rect> areas = sdl::ChangedAreas(last_, frame);
  if (areas.empty()) return;
  const bool whole = frame.width != last_.width || frame.height != last_.height;
  last_ = frame;
  Draw(areas, whole);
}

void WebHost::Draw(const std::vector<sdl::Rect>& areas, bool whole) {
  const sdl::ScreenLayout layout = sdl::LayOut(last_.width, last_.height, viewWidth_, viewHeight_);
  const int sx = layout.scaleX;
  const int sy = layout.scaleY;
  const int width = last_.width * sx;
  const int height = last_.height * sy;
  if (width != scaledWidth_ || height != scaledHeight_) {
    scaledWidth_ = width;
    scaledHeight_ = height;
    rgba_.assign(static_cast<std::size_t>(width) * height * 4, 0xFF);
    whole = true;
  }
  int x0 = 0;
  int y0 = 0;
  int x1 = last_.width;
  int y1 = last_.height;
  if (whole) {
    Scale(x0, y0, x1, y1, sx, sy);
  } else {
    // Each putImageData costs the browser a pass of its own: the areas go out as one box.
    x0 = last_.width;
    y0 = last_.height;
    x1 = 0;
    y1 = 0;
    for (const sdl::Rect& area : areas) {
      Scale(area.x, area.y, area.x + area.w, area.y + area.h, sx, sy);
      x0 = std::min(x0, area.x);
      y0 = std::min(y0, area.y);
      x1 = std::max(x1, area.x + area.w);
      y1 = std::max(y1, area.y + area.h);
    }
    if (x1 <= x0 || y1 <= y0) return;
  }
  const sdl::Rect& picture = layout.picture;
  page::Draw(rgba_, width, height, {x0 * sx, y0 * sy, (x1 - x0) * sx, (y1 - y0) * sy},
             {picture.x, picture.y, picture.w, picture.h}, whole);
}

void WebHost::Scale(int x0, int y0, int x1, int y1, int sx, int sy) {
  // The box blown up by whole numbers, as the canvas takes it: RGBA, row by row.
  const auto rowBytes = static_cast<std::size_t>(last_.width) * sx * 4;
  const auto spanBytes = static_cast<std::size_t>(x1 - x0) * sx * 4;
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* row = &rgba_[static_cast<std::size_t>(y) * sy * rowBytes];
    std::uint8_t* out = row + static_cast<std::size_t>(x0) * sx * 4;
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t pixel = last_.pixels[static_cast<std::size_t>(y) * last_.width + x];
      for (int i = 0; i < sx; ++i) {
        *out++ = static_cast<std::uint8_t>(pixel >> 16);
        *out++ = static_cast<std::uint8_t>(pixel >> 8);
        *out++ = static_cast<std::uint8_t>(pixel);
        *out++ = 0xFF;
      }
    }
    std::uint8_t* first = row + static_cast<std::size_t>(x0) * sx * 4;
    for (int i = 1; i < sy; ++i) std::copy_n(first, spanBytes, first + i * rowBytes);
  }
}

}  // namespace estirpe::host::web
