// On Windows in place of ProgramStopTest.cpp, so that the run says what it leaves out and why.

#include <gtest/gtest.h>

TEST(ProgramStopTest, StopSignalsAndLostDisplays) {
  GTEST_SKIP() << "Windows has no POSIX signals to send a program nor an X display to lose: "
                  "these cases run on Linux";
}
