// Windows' names of its ports and printers, which no game file may take.

#include "host/files/DeviceNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace estirpe::host::files {
namespace {

TEST(DeviceNames, PortsAndPrintersWithAnyExtensionButNotNulOrCon) {
  struct Case {
    const char* name;
    std::optional<std::string> device;
  };
  const Case cases[] = {
      {"COM1.wav", "COM1"},
      {"com9", "COM9"},
      {"Lpt1.rec.txt", "LPT1"},
      {"aux", "AUX"},
      {"PRN.txt", "PRN"},
      {"COM1 .wav", "COM1"},               // spaces before the extension are dropped
      {"COM1:", "COM1"},                   // as a DOS user writes it
      {"COM\xC2\xB9.txt", "COM\xC2\xB9"},  // the superscript one
      {"NUL", std::nullopt},               // the empty sink and the console are meant
      {"con.txt", std::nullopt},
      {"COM10.wav", std::nullopt},  // names like them are files
      {"COM.wav", std::nullopt},
      {"LPTX", std::nullopt},
      {"auxiliar.txt", std::nullopt},
      {"PRN1", std::nullopt},
      {".COM1", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PortDeviceName(c.name), c.device) << c.name;
  }
}

}  // namespace
}  // namespace estirpe::host::files
