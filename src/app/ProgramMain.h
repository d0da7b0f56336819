#pragma once
// The whole program behind one entry, so that what starts it is a line: the desktop's program,
// and on Windows the window program and its console twin, which share the program as a DLL.
// Takes main's arguments and gives its exit status.

extern "C" int EstirpeMain(int argc, char** argv);
