#include "shell/DataTable.h"

#include <array>
#include <charconv>
#include <string>

#include "platform/PlatformError.h"

namespace estirpe::shell {

namespace {

// Code page 437 text. Key names follow the scan codes 1 to 129; those past 83 are empty.
constexpr std::array<std::string_view, kDataItems> kItems = {
    // Action keys: their number and default scan codes (Q, A, O, P, space, F1).
    "6", "16", "30", "24", "25", "57", "59",
    // The keys the redefinition asks for, and the action names.
    "5", "ARRIBA", "ABAJO", "IZQUIERDA", "DERECHA", "DISPARO", "PAUSA",
    // Key names, item 13 + scan code.
    "ESC",  // 14
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "BS", "TAB", "Q", "W", "E", "R",
    "T", "Y", "U", "I", "O", "P", "'", "`", "Enter", "Ctrl", "A", "S", "D", "F", "G", "H", "J", "K",
    "L", "\xA5", ";", "\x80", "Shift Izq.", "<", "Z", "X", "C", "V", "B", "N", "M", ",", ".", "'",
    "Shift Der.", "^", "Alt", "Espacio", "Caps Lock", "F1", "F2", "F3", "F4", "F5", "F6", "F7",
    "F8", "F9", "F10", "Num.Lock", "Scroll Lock", "Home", "Cur.Arr.", "PgUp", "-", "Cur.Izq.",
    "Cur.Disp.", "Cur.Der.", "+", "End", "Cur.Aba.", "PgDn", "Ins",
    "Del",  // 96
    "",     // 97
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "",  // 142
    // Instruction lines.
    "LA ESPECIE HUMANA SE ENCUENTRA EN",  // 143
    "VIAS DE EXTINCION, Y TU SERAS EL", "RESPONSABLE DE QUE ESO NO OCURRA.", "",
    "EMPLEANDO UN METODO RUDIMENTARIO", "(ASESTAR GOLPES CON TU MAZA)",
    "HAS DE LLEVAR MUJERES A TU CUEVA", "Y ALIMENTARLAS PARA QUE PUEDAN DARTE",
    "HIJOS, QUE AL CRECER ABANDONARAN LA", "CUEVA PARA FORMAR SU PROPIA FAMILIA.", "",
    "SI ESTAS MAL ALIMENTADOS, IRAN", "MURIENDO PROGRESIVAMENTE.", "",
    "TAMBIEN DEBES EVITAR SER HERIDO", "POR LOS FEROCES ANIMALES PREHISTORICOS.", "",
    "CONTROL REDEFINIBLE - (Q.A.O.P.SPC.F1)", "", "PULSA UNA TECLA PARA CONTINUAR", "*",
    // Music strings.
    "T250O2 C6",  // 164
    "C6C6", "D4D4", "C6P6", "T250O2 C6C6", "C6D4D4", "C6P6", "T250O2 C6C6", "C6D4D4", "E6P6",
    "T250O2 C6C6", "D6D4E4", "F6P6", "T250O2 C6C6", "C6D4D4", "C6P6", "C4P4", "C4P4", "E4G4",
    "C4P4", "C4P4", "G4E4", "C4P4", "C4P4", "E4G4", "C4P4", "C4P4", "G4E4", "G4P4", "G4P4", "E4D4",
    "D4P4", "D4P4", "C4C4",
    "*",  // 198
};

}  // namespace

std::string_view DataItem(std::size_t index) {
  return kItems.at(index);
}

std::string_view DataTable::Read() {
  if (position_ >= kItems.size()) {
    throw platform::PlatformError(platform::kOutOfData, "data table");
  }
  return kItems[position_++];
}

std::int16_t DataTable::ReadNumber() {
  const std::string_view item = Read();
  std::int16_t value = 0;
  const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
  if (error != std::errc{} || end != item.data() + item.size()) {
    throw platform::PlatformError(platform::kSyntaxError,
                                  "data item \"" + std::string(item) + "\"");
  }
  return value;
}

}  // namespace estirpe::shell
