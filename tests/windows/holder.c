/* Holds a file open as an antivirus or a sync tool would, sharing reading, writing and
   deleting with everyone: `holder FILE` opens it (made if missing), says "held" on its standard
   output, and keeps it open until its standard input ends. */
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    fputs("usage: holder FILE\n", stderr);
    return 2;
  }
  HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "holder: cannot open it (error %lu)\n", GetLastError());
    return 1;
  }
  fputs("held\n", stdout);
  fflush(stdout);
  char line[64];
  while (fgets(line, sizeof line, stdin) != NULL) {
  }
  CloseHandle(file);
  return 0;
}
