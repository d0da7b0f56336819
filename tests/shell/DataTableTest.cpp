// The data table's items where the program reads them.

#include <gtest/gtest.h>

#include "platform/PlatformError.h"
#include "shell/DataTable.h"

namespace estirpe::shell {
namespace {

TEST(DataTable, ItemsWhereTheReadersExpectThem) {
  struct Case {
    std::size_t item;
    std::string_view text;
  };
  // Key names are indexed by scan code from item 13, so 13 + 57 is item 70, the space bar. The
  // bytes A5 and 80 are Ñ and Ç in code page 437.
  for (const Case c :
       {Case{0, "6"}, Case{6, "59"}, Case{7, "5"}, Case{8, "ARRIBA"}, Case{13, "PAUSA"},
        Case{14, "ESC"}, Case{13 + 39, "\xA5"}, Case{13 + 41, "\x80"}, Case{13 + 57, "Espacio"},
        Case{13 + 83, "Del"}, Case{97, ""}, Case{142, ""},
        Case{158, "POR LOS FEROCES ANIMALES PREHISTORICOS."}, Case{163, "*"},
        Case{164, "T250O2 C6"}, Case{197, "C4C4"}, Case{198, "*"}}) {
    EXPECT_EQ(DataItem(c.item), c.text) << c.item;
  }
}

TEST(DataTable, ReadsInOrderFromTheReadPosition) {
  DataTable data;
  data.Restore(kKeyCountItem);
  EXPECT_EQ(data.ReadNumber(), 6);
  // The count just read, 6, is followed by that many scan codes: Q, A, O, P, space and F1.
  for (const int scanCode : {16, 30, 24, 25, 57, 59}) EXPECT_EQ(data.ReadNumber(), scanCode);
  // Item 198 is the last, so one read succeeds and the next must throw, not wrap round.
  data.Restore(198);
  EXPECT_EQ(data.Read(), "*");
  try {
    data.Read();
    FAIL() << "read past the end";
  } catch (const platform::PlatformError& error) {
    EXPECT_EQ(error.Number(), platform::kOutOfData);
  }
}

}  // namespace
}  // namespace estirpe::shell
