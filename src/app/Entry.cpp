// Starts the program: its code is behind EstirpeMain (on Windows, in a DLL shared by the window
// program and its console twin).

#include "app/ProgramMain.h"

int main(int argc, char** argv) {
  return EstirpeMain(argc, argv);
}
