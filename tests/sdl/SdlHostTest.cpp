#include "host/sdl/SdlHost.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "host/audio/SoundRecorder.h"
#include "host/sdl/GpuProbe.h"
#include "host/sdl/RendererPresenter.h"
#include "host/sdl/SdlHandles.h"
#include "host/sdl/SurfacePresenter.h"
#include "support/Platform.h"
#include "support/SdlEvents.h"
#include "support/TempPath.h"

namespace estirpe::host::sdl {
namespace {

constexpr Cycles kMs = kTimerHz / 1000;

// Mesa's GL leaves allocations behind when SDL unloads it, which the leak checker of a sanitized
// build reports against code that is no longer there to name; the GL cases run in plain builds.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kGlLeaksShow = true;
#else
constexpr bool kGlLeaksShow = false;
#endif

// Under Wine, Direct3D is drawn by this machine's GL in software, which Windows cannot be told
// from a GPU: what the GPU cases would check there is Wine's, not the program's.
constexpr const char* kWineGpu = "on Windows: Direct3D under Wine is this machine's GL in software";

// No display and no sound card in CI: SDL's dummy drivers stand in for both.
class SdlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    estirpe::testing::SetEnvironment("SDL_VIDEODRIVER", "dummy");
    estirpe::testing::SetEnvironment("SDL_AUDIODRIVER", "dummy");
  }
  static SdlOptions Quiet(int scale = 2) {
    SdlOptions options;
    options.scale = scale;
    options.mute = true;
    return options;
  }
};

std::vector<Event> Drain(SdlHost& host) {
  return host.TakeEvents(0);
}

using testing::PushKey;

void PushText(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8);
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

Frame Stripes(int width, int height) {
  // Alternate rows and a change of colour every 8 columns: every row edge and some column
  // edges are there to blur.
  constexpr std::uint32_t kColours[] = {0xAA0000, 0x0000AA, 0x55FF55, 0xFFFFFF};
  Frame frame{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      frame.pixels[std::size_t(y) * width + x] = kColours[(y % 2) + 2 * ((x / 8) % 2)];
    }
  }
  return frame;
}

// The picture drawn on the processor (dummy video driver) or on a GPU renderer (offscreen
// driver, where GL is there to be had; skipped where not), 320 or 640 pixels wide. The
// offscreen driver's GL surface keeps the size it was made with, so the GPU's resized windows
// are checked only on a real display:
//   ESTIRPE_TEST_GPU_VIDEODRIVER=x11 xvfb-run -a test_sdl --gtest_filter='*SdlHostScreen*'

class SdlHostScreen : public SdlHostTest,
                      public ::testing::WithParamInterface<std::tuple<int, RendererChoice>> {
 protected:
  void SetUp() override {
    SdlHostTest::SetUp();
    width = std::get<0>(GetParam());
    choice = std::get<1>(GetParam());
    if (choice == RendererChoice::kGpu) {
      if (kGlLeaksShow) GTEST_SKIP() << "GL under the leak checker";
      const char* driver = std::getenv("ESTIRPE_TEST_GPU_VIDEODRIVER");
      estirpe::testing::SetEnvironment("SDL_VIDEODRIVER", driver != nullptr ? driver : "offscreen");
      resizes = driver != nullptr && std::string(driver) != "offscreen";
    }
  }
  SdlOptions Options(int scale) const {
    SdlOptions options = Quiet(scale);
    options.renderer = choice;
    return options;
  }
  // Whether the host draws where this test wants it to.
  bool Drawing(const SdlHost& host) const {
    return host.DrawsOnGpu() == (choice == RendererChoice::kGpu);
  }
  bool OnWinesGpu() const { return estirpe::testing::kWindows && choice == RendererChoice::kGpu; }
  int width = 320;
  RendererChoice choice = RendererChoice::kSoftware;
  bool resizes = true;  // whether a resized window can be checked
};

TEST_P(SdlHostScreen, ShowsTheFrameAs4By3WithSharpEvenRows) {
  ::testing::internal::CaptureStderr();
  SdlHost host(Options(2));
  ::testing::internal::GetCapturedStderr();
  if (OnWinesGpu()) GTEST_SKIP() << kWineGpu;
  if (!Drawing(host)) GTEST_SKIP() << "no GPU renderer here";
  const Frame frame = Stripes(width, 200);
  host.Present(frame);
  const Frame shown = host.Capture();
  ASSERT_EQ(shown.width, 640);
  ASSERT_EQ(shown.height, 480);

  // Away from the frame's pixel edges the picture is the frame's pixel itself.
  const auto at = [&](int x, int y) { return shown.pixels[std::size_t(y) * 640 + x]; };
  const std::set<std::uint32_t> colours(frame.pixels.begin(), frame.pixels.end());
  std::set<std::uint32_t> blends;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const double fx = (x + 0.5) * width / 640.0;
      const double fy = (y + 0.5) * 200 / 480.0;
      const double edgeX = std::min(fx - std::floor(fx), std::ceil(fx) - fx) * 640.0 / width;
      const double edgeY = std::min(fy - std::floor(fy), std::ceil(fy) - fy) * 480.0 / 200;
      const std::uint32_t want = frame.pixels[std::size_t(fy) * width + std::size_t(fx)];
      if (edgeX > 1.0 && edgeY > 1.0) {
        ASSERT_EQ(at(x, y), want) << x << "," << y;
      }
      if (colours.count(at(x, y)) == 0) blends.insert(at(x, y));
    }
  }
  // The last stretch is smooth...
  EXPECT_FALSE(blends.empty());
  // ...yet every row of the frame keeps two or three clean lines: the blow-up is by whole
  // numbers, so no row turns into nothing but blur.
  int clean[200] = {};
  for (int y = 0; y < 480; ++y) {
    const int row = (2 * y + 1) * 200 / 960;
    clean[row] += at(4, y) == frame.pixels[std::size_t(row) * width];
  }
  const auto [fewest, most] = std::minmax_element(std::begin(clean), std::end(clean));
  EXPECT_GE(*fewest, 1);
  EXPECT_LE(*most - *fewest, 1);
}

// The window SDL opened last.
SDL_Window* NewestWindow() {
  SDL_Window* newest = nullptr;
  for (Uint32 id = 1; id < 1000; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) newest = window;
  }
  return newest;
}

// Frames that change in a few small places, then in 80 columns, as the program sends them.
std::vector<Frame> Changing(int width, int count, std::uint32_t seed) {
  std::vector<Frame> frames{Stripes(width, 200)};
  for (int i = 1; i < count; ++i) {
    Frame next = frames.back();
    for (int k = 0; k < 3; ++k) {
      seed = seed * 1103515245 + 12345;
      const int x = static_cast<int>(seed >> 8) % (width - 12);
      const int y = static_cast<int>(seed >> 20) % (200 - 9);
      for (int row = y; row < y + 9; ++row) {
        std::fill_n(&next.pixels[std::size_t(row) * width + x], 12, 0xFFFF55 - 0x10101 * k);
      }
    }
    frames.push_back(std::move(next));
  }
  return frames;
}

TEST_P(SdlHostScreen, PartUpdatesShowWhatAWholeRedrawShows) {
  struct Size {
    int scale, width, height;  // a width of 0 keeps the window as the scale opened it
  };
  for (const Size size : {Size{1, 0, 0}, Size{3, 0, 0}, Size{2, 1366, 768}, Size{1, 500, 907}}) {
    if (size.width > 0 && !resizes) continue;
    const auto open = [&] {
      ::testing::internal::CaptureStderr();
      auto host = std::make_unique<SdlHost>(Options(size.scale));
      ::testing::internal::GetCapturedStderr();
      if (size.width > 0) SDL_SetWindowSize(NewestWindow(), size.width, size.height);
      Drain(*host);  // takes the resize in
      return host;
    };
    const auto shown = open();
    if (OnWinesGpu()) GTEST_SKIP() << kWineGpu;
    if (!Drawing(*shown)) GTEST_SKIP() << "no GPU renderer here";
    // Starts in the other mode, so that the change of mode is drawn too.
    const std::vector<Frame> before = Changing(960 - width, 4, 1);
    const std::vector<Frame> frames = Changing(width, 20, 2);
    for (const Frame& frame : before) shown->Present(frame);
    for (const Frame& frame : frames) shown->Present(frame);
    const Frame partly = shown->Capture();

    const auto fresh = open();
    fresh->Present(frames.back());
    const Frame whole = fresh->Capture();
    ASSERT_EQ(partly.width, whole.width);
    ASSERT_EQ(partly.height, whole.height);
    if (size.width > 0) {
      EXPECT_EQ(whole.width, size.width);
    }
    EXPECT_TRUE(partly.pixels == whole.pixels) << whole.width << "x" << whole.height;
  }
}

TEST_P(SdlHostScreen, AResizedWindowIsDrawnAnewAtItsSize) {
  ::testing::internal::CaptureStderr();
  SdlHost host(Options(1));
  ::testing::internal::GetCapturedStderr();
  if (OnWinesGpu()) GTEST_SKIP() << kWineGpu;
  if (!Drawing(host)) GTEST_SKIP() << "no GPU renderer here";
  if (!resizes) GTEST_SKIP() << "a GL surface that keeps its size";
  const Frame frame = Stripes(width, 200);
  host.Present(frame);
  SDL_SetWindowSize(NewestWindow(), 800, 700);
  Drain(host);
  const Frame shown = host.Capture();
  ASSERT_EQ(shown.width, 800);
  ASSERT_EQ(shown.height, 700);
  // Bars above and below the 800x600 picture, the frame's top left pixel inside it.
  EXPECT_EQ(shown.pixels[std::size_t(10) * 800 + 400], 0u);
  EXPECT_EQ(shown.pixels[std::size_t(690) * 800 + 400], 0u);
  EXPECT_EQ(shown.pixels[std::size_t(51) * 800 + 1], frame.pixels[0]);
}

// A stand-in for the program's text: each character a lit 8x8 block, a dark column between.
Frame BlockText(const std::string& line) {
  Frame frame{8 * static_cast<int>(line.size()), 8, {}};
  frame.pixels.resize(std::size_t(frame.width) * 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (x % 8 != 7) frame.pixels[std::size_t(y) * frame.width + x] = 0x55FFFF;
    }
  }
  return frame;
}

TEST_P(SdlHostScreen, AStatusLineGoesInAStripBelowThePicture) {
  SdlOptions options = Options(2);
  options.statusText = BlockText;
  ::testing::internal::CaptureStderr();
  SdlHost host(options);
  ::testing::internal::GetCapturedStderr();
  if (OnWinesGpu()) GTEST_SKIP() << kWineGpu;
  if (!Drawing(host)) GTEST_SKIP() << "no GPU renderer here";
  const std::vector<Frame> frames = Changing(width, 6, 3);
  host.Present(frames[0]);
  const Frame plain = host.Capture();

  host.ShowStatus("abc");
  const Frame with = host.Capture();
  ASSERT_EQ(with.width, 640);  // the window keeps its size...
  ASSERT_EQ(with.height, 480);
  const auto at = [&](const Frame& f, int x, int y) { return f.pixels[std::size_t(y) * 640 + x]; };
  // ...and the picture shrinks to 608x456 above a strip of 24 rows: the line blown up twice,
  // 4 rows and columns in from the strip's top and the picture's left edge.
  EXPECT_NE(at(with, 320, 455), 0u);
  EXPECT_EQ(at(with, 8, 200), 0u);
  EXPECT_NE(at(plain, 8, 200), 0u);
  for (int x = 0; x < 640; ++x) {
    for (int y = 456; y < 480; ++y) {
      const bool inLine = x >= 20 && x < 20 + 48 && y >= 460 && y < 476;
      const bool gap = (x - 20) / 2 % 8 == 7;
      const std::uint32_t want = inLine && !gap ? 0x55FFFF : 0;
      ASSERT_EQ(at(with, x, y), want) << x << "," << y;
    }
  }

  // A new line redraws the strip alone; frames then change the picture, never the strip. All
  // of it shows what a window that had them from the start shows.
  host.ShowStatus("abcdef");
  for (const Frame& frame : frames) host.Present(frame);
  const Frame partly = host.Capture();
  EXPECT_EQ(at(partly, 20 + 6 * 16 - 4, 470), 0x55FFFFu);
  {
    ::testing::internal::CaptureStderr();
    SdlHost fresh(options);
    ::testing::internal::GetCapturedStderr();
    fresh.ShowStatus("abcdef");
    fresh.Present(frames.back());
    EXPECT_TRUE(partly.pixels == fresh.Capture().pixels);
  }

  // An empty line takes the strip away: the window is as it was without one.
  host.ShowStatus("");
  host.Present(frames[0]);
  EXPECT_TRUE(host.Capture().pixels == plain.pixels);

  // A host given no way to draw text shows no line at all.
  options.statusText = nullptr;
  ::testing::internal::CaptureStderr();
  SdlHost mute(options);
  ::testing::internal::GetCapturedStderr();
  mute.Present(frames[0]);
  mute.ShowStatus("abc");
  EXPECT_TRUE(mute.Capture().pixels == plain.pixels);
}

INSTANTIATE_TEST_SUITE_P(Widths, SdlHostScreen,
                         ::testing::Combine(::testing::Values(320, 640),
                                            ::testing::Values(RendererChoice::kSoftware,
                                                              RendererChoice::kGpu)),
                         [](const auto& info) {
                           return std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) == RendererChoice::kGpu ? "OnTheGpu"
                                                                                   : "InSoftware");
                         });

TEST_F(SdlHostTest, OnlyARealGpuDrawsUnlessAsked) {
  if (estirpe::testing::kWindows) GTEST_SKIP() << kWineGpu;
  // This machine's GL, if any, is a rasterizer in software.
  estirpe::testing::SetEnvironment("SDL_VIDEODRIVER", "offscreen");
  SdlOptions options = Quiet(1);
  {
    SdlHost host(options);
    EXPECT_FALSE(host.DrawsOnGpu());
  }
  options.renderer = RendererChoice::kSoftware;
  {
    SdlHost host(options);
    EXPECT_FALSE(host.DrawsOnGpu());
  }
  // Asked for a GPU where there is no GL at all, it says so and draws on the processor.
  estirpe::testing::SetEnvironment("SDL_VIDEODRIVER", "dummy");
  options.renderer = RendererChoice::kGpu;
  ::testing::internal::CaptureStderr();
  {
    SdlHost host(options);
    EXPECT_FALSE(host.DrawsOnGpu());
    host.Present(Stripes(320, 200));
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("estirpe: no renderer on a GPU (", 0), 0u) << said;
}

TEST_F(SdlHostTest, GlInSoftwareIsNoGpu) {
  if (kGlLeaksShow) GTEST_SKIP() << "GL under the leak checker";
  estirpe::testing::SetEnvironment("SDL_VIDEODRIVER", "offscreen");
  const SdlSubsystem video(SDL_INIT_VIDEO, "video");
  const WindowPtr window(SDL_CreateWindow("", 0, 0, 320, 240, 0));
  ASSERT_TRUE(window) << SDL_GetError();
  std::string name;
  {
    const auto any = RendererPresenter::Create(window.get(), false);
    if (!any) GTEST_SKIP() << "no GL here at all";
    name = CurrentGlRenderer();
  }
  if (!IsSoftwareRasterizer(name)) GTEST_SKIP() << "a real GPU here: " << name;
  EXPECT_FALSE(RendererPresenter::Create(window.get(), true));
  // The window that GL was tried on is drawn on the processor all the same.
  SurfacePresenter presenter(window.get());
  const Frame frame = Stripes(320, 200);
  presenter.Show(frame);
  const Frame shown = presenter.Capture();
  ASSERT_EQ(shown.width, 320);
  ASSERT_EQ(shown.height, 240);
  EXPECT_EQ(shown.pixels[0], frame.pixels[0]);
  EXPECT_EQ(shown.pixels[std::size_t(239) * 320 + 319], frame.pixels.back());
}

TEST(GpuProbe, KnowsTheRasterizersInSoftware) {
  for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer",
                           "Google SwiftShader", "GDI Generic", "Mesa swrast"}) {
    EXPECT_TRUE(IsSoftwareRasterizer(name)) << name;
  }
  for (const char* name : {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)",
                           "Mesa Intel(R) UHD Graphics 620 (KBL GT2)",
                           "NVIDIA GeForce GTX 1060/PCIe/SSE2", "Apple M1", "Adreno (TM) 650"}) {
    EXPECT_FALSE(IsSoftwareRasterizer(name)) << name;
  }
}

TEST(GpuProbe, KnowsTheDisplayAdaptersWithoutAGpu) {
  struct Case {
    const char* name;
    const char* id;
    bool software;
  };
  const Case cases[] = {
      {"Wine Adapter", "PCI\\VEN_0000&DEV_0000&SUBSYS_00000000&REV_00", true},
      {"Microsoft Basic Display Adapter", "PCI\\VEN_15AD&DEV_0405&SUBSYS_040515AD&REV_00", true},
      {"Microsoft Basic Render Driver", "ROOT\\BasicRender", true},
      {"llvmpipe (LLVM 15.0.6, 256 bits)", "PCI\\VEN_1AF4&DEV_1050", true},
      {"NVIDIA GeForce GTX 1060 6GB", "PCI\\VEN_10DE&DEV_1C03&SUBSYS_85BF1043&REV_A1", false},
      {"AMD Radeon RX 6600", "PCI\\VEN_1002&DEV_73FF&SUBSYS_E4471DA2&REV_C7", false},
      {"Intel(R) UHD Graphics 620", "PCI\\VEN_8086&DEV_5917&SUBSYS_07C01028&REV_07", false},
      {"", "", false},  // nothing told: GL is tried
  };
  for (const Case& c : cases) EXPECT_EQ(IsSoftwareAdapter(c.name, c.id), c.software) << c.name;
}

TEST_F(SdlHostTest, RejectsAFrameWhosePixelsDoNotMatchItsSize) {
  SdlHost host(Quiet(1));
  Frame frame = Stripes(320, 200);
  frame.pixels.pop_back();
  EXPECT_THROW(host.Present(frame), std::invalid_argument);
  EXPECT_THROW(host.Present(Frame{}), std::invalid_argument);
}

TEST_F(SdlHostTest, WaitsEndWhenRealTimeReachesTheEmulatedDeadline) {
  SdlHost host(Quiet(1));
  Cycles now = host.PacedNow();
  for (const Cycles wait : {Cycles{1}, kMs / 2, kMs, 3 * kMs, 25 * kMs}) {
    const Cycles deadline = now + wait;
    now = host.Wait(now, deadline);
    EXPECT_EQ(now, deadline) << wait;
    const Cycles real = host.PacedNow();
    // Never early; how late is bench/FramePacing.cpp's to measure, as it depends on the load.
    EXPECT_GE(real, deadline) << wait;
  }
}

TEST_F(SdlHostTest, EmulatedTimeDoesNotRushToMakeUpAStall) {
  SdlHost host(Quiet(1));
  Cycles now = host.Wait(0, host.PacedNow() + kMs);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the program stalls
  // The lag beyond a tick is dropped: the next waits keep their length in real time.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 4; ++i) now = host.Wait(now, now + kCyclesPerTick);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const double tickMs = 1000.0 * kCyclesPerTick / kTimerHz;
  EXPECT_GT(ms, 3 * tickMs - 2);
}

TEST_F(SdlHostTest, KeyArrivingEndsTheWaitAtTheNextSpeakerStep) {
  SdlHost host(Quiet(1));
  Drain(host);
  std::thread typist([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PushKey(SDL_SCANCODE_A, true);
  });
  const Cycles start = host.PacedNow();
  const Cycles stop = host.Wait(start, start + 60000 * kMs);
  const Cycles arrived = host.PacedNow();
  typist.join();
  EXPECT_GE(stop - start, 20 * kMs);
  EXPECT_LT(stop - start, 60000 * kMs) << "the wait ran to its deadline";
  EXPECT_EQ(stop % kCyclesPerStep, 0);
  EXPECT_GE(arrived, stop);  // paced to the stamp
  const auto events = host.TakeEvents(stop);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<KeyEvent>(events[0]).scanCode, 30);
  EXPECT_TRUE(std::get<KeyEvent>(events[0]).down);

  // A key that came in while the program was busy ends its next wait at the next step.
  PushKey(SDL_SCANCODE_B, true);
  const Cycles next = host.Wait(stop, stop + 60000 * kMs);
  EXPECT_GT(next, stop);
  EXPECT_LT(next, stop + 60000 * kMs) << "the wait ran to its deadline";
  EXPECT_EQ(host.TakeEvents(next).size(), 1u);
}

TEST_F(SdlHostTest, DeliversKeysByPositionAndTextAsTyped) {
  SdlHost host(Quiet(1));
  Drain(host);
  PushKey(SDL_SCANCODE_UP, true);
  PushKey(SDL_SCANCODE_UP, true, KMOD_NONE, true);  // auto-repeat is another down
  PushKey(SDL_SCANCODE_UP, false);
  PushKey(SDL_SCANCODE_RCTRL, true);
  PushKey(SDL_SCANCODE_KP_ENTER, true, KMOD_RCTRL);
  PushKey(SDL_SCANCODE_PRINTSCREEN, true);  // no PC code: not delivered
  PushText("\xC3\x91");                     // Ñ
  const auto events = Drain(host);
  ASSERT_EQ(events.size(), 6u);
  const auto key = [&](std::size_t i) { return std::get<KeyEvent>(events[i]); };
  EXPECT_EQ(key(0).scanCode, 72);
  EXPECT_TRUE(key(0).down);
  EXPECT_EQ(key(1).scanCode, 72);
  EXPECT_TRUE(key(1).down);
  EXPECT_EQ(key(2).scanCode, 72);
  EXPECT_FALSE(key(2).down);
  EXPECT_EQ(key(3).scanCode, 29);
  EXPECT_EQ(key(4).scanCode, 28);
  EXPECT_EQ(std::get<TextEvent>(events[5]).utf8, "\xC3\x91");
}

TEST_F(SdlHostTest, AltEnterTogglesFullscreenAndIsSwallowed) {
  SdlHost host(Quiet(1));
  Drain(host);
  PushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
  PushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT, true);
  PushKey(SDL_SCANCODE_RETURN, false, KMOD_LALT);
  EXPECT_TRUE(Drain(host).empty());
  PushKey(SDL_SCANCODE_RETURN, true);
  PushKey(SDL_SCANCODE_RETURN, false);
  const auto events = Drain(host);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(std::get<KeyEvent>(events[0]).scanCode, 28);
  EXPECT_FALSE(std::get<KeyEvent>(events[1]).down);
}

TEST_F(SdlHostTest, ClosingTheWindowEndsTheNextWait) {
  SdlHost host(Quiet(1));
  testing::PushQuit();
  // Taking input notes it; the wait that follows ends the program, so that a recording
  // knows the moment.
  EXPECT_NO_THROW(host.TakeEvents(0));
  EXPECT_THROW(host.Wait(0, 1000 * kMs), WindowClosed);
}

void PushWindowEvent(SDL_WindowEventID what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = static_cast<Uint8>(what);
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

TEST_F(SdlHostTest, WithoutTheFocusThePcStandsStillWithNoKeyHeld) {
  SdlHost host(Quiet(1));
  Drain(host);
  PushKey(SDL_SCANCODE_P, true);
  Cycles now = host.Wait(0, host.PacedNow() + kMs);
  ASSERT_EQ(host.TakeEvents(now).size(), 1u);
  for (const SDL_WindowEventID lost : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
    const SDL_WindowEventID back = lost == SDL_WINDOWEVENT_FOCUS_LOST ? SDL_WINDOWEVENT_FOCUS_GAINED
                                                                      : SDL_WINDOWEVENT_RESTORED;
    PushWindowEvent(lost);
    std::thread window([back] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      PushWindowEvent(back);
    });
    const auto start = std::chrono::steady_clock::now();
    const Cycles stop = host.Wait(now, now + 100 * kMs);
    const auto waited = std::chrono::steady_clock::now() - start;
    window.join();
    // The wait stood still for as long as the focus was away, and its clock with it.
    EXPECT_GE(waited, std::chrono::milliseconds(280)) << lost;
    EXPECT_LE(stop - now, 100 * kMs) << lost;
    const auto events = host.TakeEvents(stop);
    if (lost == SDL_WINDOWEVENT_FOCUS_LOST) {
      ASSERT_EQ(events.size(), 1u);  // the held key let go, as the PC goes on
      EXPECT_EQ(std::get<KeyEvent>(events[0]).scanCode, 25);
      EXPECT_FALSE(std::get<KeyEvent>(events[0]).down);
    } else {
      EXPECT_TRUE(events.empty());  // nothing was held any more
    }
    // From there on, time runs as before: no rush to make up the frozen time. Waits are never
    // early and at most a tick of lag is kept, so four ticks take at least three in real time,
    // however long the machine took to get here.
    const auto again = std::chrono::steady_clock::now();
    now = stop;
    for (int i = 0; i < 4; ++i) now = host.Wait(now, now + kCyclesPerTick);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - again;
    EXPECT_GT(took.count(), 3 * 1000.0 * kCyclesPerTick / kTimerHz - 2) << lost;
  }
}

TEST_F(SdlHostTest, KeepRunningIgnoresTheFocus) {
  SdlOptions options = Quiet(1);
  options.keepRunning = true;
  SdlHost host(options);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  const Cycles now = host.PacedNow();
  // Frozen, the wait would stand until the focus came back, which it never does here.
  EXPECT_EQ(host.Wait(now, now + 30 * kMs), now + 30 * kMs);
}

TEST_F(SdlHostTest, WithoutAnAudioDeviceRunsSilentAndSaysSoOnce) {
  estirpe::testing::SetEnvironment("SDL_AUDIODRIVER", "no-such-driver");
  ::testing::internal::CaptureStderr();
  audio::SoundRecorder recorder;
  SdlOptions options = Quiet(1);
  options.mute = false;
  options.recorder = &recorder;
  {
    SdlHost host(options);
    EXPECT_FALSE(host.HasAudio());
    host.Sound({0, 264.0, 10, 0});
    host.Present(Stripes(320, 200));
    host.Wait(host.PacedNow(), host.PacedNow() + 5 * kMs);
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("estirpe: no audio device (", 0), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  ASSERT_EQ(recorder.Entries().size(), 1u);  // the recorder hears it all the same

  // Muted, nothing is opened and nothing said.
  ::testing::internal::CaptureStderr();
  {
    SdlHost host(Quiet(1));
    EXPECT_FALSE(host.HasAudio());
    host.Sound({0, 264.0, 10, 0});
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// What the device is fed while `play` runs, from SDL's disk driver, which writes it to a file
// in real time.
std::vector<float> DeviceSamples(const std::function<void(SdlHost&)>& play) {
  const std::filesystem::path file =
      estirpe::testing::TempPath("estirpe-sdl-audio").string() + ".raw";
  estirpe::testing::SetEnvironment("SDL_AUDIODRIVER", "disk");
  estirpe::testing::SetEnvironment("SDL_DISKAUDIOFILE", file.string());
  SdlOptions options;
  options.scale = 1;
  options.mute = false;
  {
    SdlHost host(options);
    EXPECT_TRUE(host.HasAudio());
    play(host);
  }
  std::vector<char> bytes;
  {
    std::ifstream in(file, std::ios::binary);  // closed before the file goes, as Windows needs
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove(file);
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

bool Loud(float v) {
  return std::abs(v) > 0.02f;
}

// Seconds from the first loud sample to the last.
double LoudSeconds(const std::vector<float>& s) {
  const auto first = std::find_if(s.begin(), s.end(), Loud);
  if (first == s.end()) return 0.0;
  const auto last = std::find_if(s.rbegin(), s.rend(), Loud).base();
  return double(last - first) / 48000;
}

TEST_F(SdlHostTest, PlaysQueuedNotesOnTheDevice) {
  const std::vector<float> s = DeviceSamples([](SdlHost& host) {
    const Cycles now = host.Wait(host.PacedNow(), host.PacedNow() + 100 * kMs);
    const std::int64_t step = now / kCyclesPerStep + 2;
    host.Sound({step, 264.0, 58, 0});  // about 100 ms
    host.Wait(now, now + 350 * kMs);
  });
  const auto first = std::find_if(s.begin(), s.end(), Loud);
  ASSERT_NE(first, s.end()) << s.size() << " samples, all quiet";
  const auto last = std::find_if(s.rbegin(), s.rend(), Loud).base();
  // The disk driver takes samples about 7% faster than real time, and the stream is held to
  // the clock by repeating bits of the timeline, so the note can come out that much longer. On
  // a loaded machine the driver falls behind and the stream skips what came too late, so the
  // note may come out shorter: how much depends on the load, and the note's exact length is
  // the synthesis tests' to check.
  const double seconds = LoudSeconds(s);
  const double expected = 58 * 2048 / double(kTimerHz);
  EXPECT_GT(seconds, 0.0);
  EXPECT_LT(seconds, expected * 1.08 + 0.004);
  int crossings = 0;
  for (auto it = first + 1; it < last; ++it) crossings += it[-1] < 0.0f && it[0] >= 0.0f;
  EXPECT_NEAR(crossings / seconds, 264.0, 15.0);
  EXPECT_LT(first - s.begin(), 48000 / 2);
}

TEST_F(SdlHostTest, AFrozenPcIsSilentAndItsNoteGoesOnAfter) {
  const std::vector<float> s = DeviceSamples([](SdlHost& host) {
    const Cycles now = host.Wait(host.PacedNow(), host.PacedNow() + 100 * kMs);
    host.Sound({now / kCyclesPerStep + 2, 264.0, 116, 0});  // about 200 ms
    const Cycles halfway = host.Wait(now, now + 150 * kMs);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    std::thread window([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    });
    host.Wait(halfway, halfway + 300 * kMs);
    window.join();
  });
  // Sound, a silence while frozen, then the rest of the note, never more than the note. How
  // long the silence comes out depends on how far the device's thread keeps up with real time
  // on the machine: it is only told apart from the note's own waves.
  std::size_t longestQuiet = 0;
  std::size_t quiet = 0;
  const auto first = std::find_if(s.begin(), s.end(), Loud);
  const auto last = std::find_if(s.rbegin(), s.rend(), Loud).base();
  ASSERT_NE(first, s.end());
  for (auto it = first; it < last; ++it) {
    quiet = Loud(*it) ? 0 : quiet + 1;
    longestQuiet = std::max(longestQuiet, quiet);
  }
  EXPECT_GT(double(longestQuiet) / 48000, 0.05);
  EXPECT_LT(LoudSeconds(s) - double(longestQuiet) / 48000, 0.25);
}

TEST_F(SdlHostTest, TheLastSoundPlaysOutBeforeTheHostGoes) {
  std::chrono::steady_clock::duration took{};
  const std::vector<float> s = DeviceSamples([&](SdlHost& host) {
    const Cycles now = host.Wait(host.PacedNow(), host.PacedNow() + 100 * kMs);
    host.Sound({now / kCyclesPerStep, 880.0, 12, 0});  // a click of about 20 ms, queued last
    const auto start = std::chrono::steady_clock::now();
    host.PlayOut();
    took = std::chrono::steady_clock::now() - start;
  });
  EXPECT_NEAR(LoudSeconds(s), 12 * 2048 / double(kTimerHz), 0.006);
  // How soon it is done depends on the machine; this bound only keeps a wait for nothing from
  // passing unseen.
  EXPECT_LE(took, std::chrono::seconds(60));
}

}  // namespace
}  // namespace estirpe::host::sdl
