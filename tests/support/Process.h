#pragma once
// Starting a program from a test, the same way on POSIX and on Windows: its arguments as they are
// (no shell, no quoting), the folder it runs in, changes to its environment, what its standard
// input reads and where its standard output and error go. How each system does it lives in
// ProcessPosix.cpp and ProcessWindows.cpp.

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace estirpe::testing {

// What the program's standard input reads.
struct Input {
  enum class From { Nothing, File, Bytes, Endless };
  From from = From::Nothing;
  std::filesystem::path file;
  std::string bytes;

  // The null device: reading finds the end at once.
  static Input Nothing() { return {}; }
  static Input FromFile(std::filesystem::path file) { return {From::File, std::move(file), {}}; }
  // These bytes through a pipe, then its end.
  static Input Bytes(std::string bytes) { return {From::Bytes, {}, std::move(bytes)}; }
  // These bytes through a pipe again and again, until the program stops reading.
  static Input Endless(std::string bytes) { return {From::Endless, {}, std::move(bytes)}; }
};

// Where the program's standard output or error goes.
struct Output {
  enum class To { Captured, Discarded, File, SameAsOut, Closed };
  To to = To::Captured;
  std::filesystem::path file;

  // Read through a pipe into the result's text.
  static Output Captured() { return {}; }
  static Output Discarded() { return {To::Discarded, {}}; }
  // The file, made or emptied.
  static Output ToFile(std::filesystem::path file) { return {To::File, std::move(file)}; }
  // For the error only: into whatever the output goes to, as one stream.
  static Output SameAsOut() { return {To::SameAsOut, {}}; }
  // POSIX: no descriptor at all, so that writing to it fails.
  static Output Closed() { return {To::Closed, {}}; }
};

struct Command {
  // The program first: a path, or a name without a folder, looked up as the system looks up a
  // command (PATH; on Windows also the system's folders and .exe).
  std::vector<std::string> arguments;
  // Where it runs; empty for this process's current folder.
  std::filesystem::path folder;
  // Changes to this process's environment: a name with a value sets it, with none unsets it.
  std::map<std::string, std::optional<std::string>> environment;
  Input in;
  Output out;
  Output err;
  // POSIX: descriptors of this process that the program gets as (this one, under that number).
  std::vector<std::pair<int, int>> descriptors;
};

struct Result {
  // The exit code. A program ended by a signal (POSIX) has 128 and the signal's number, as a
  // shell shows it, and `signal` tells it apart from one that exited with that code.
  int status = -1;
  int signal = 0;
  // What it wrote where its output or error was captured.
  std::string out;
  std::string err;
  // POSIX: the most memory it held at once (its peak resident size); 0 where not measured.
  long peakKilobytes = 0;
};

// A program started apart, for a test that signals or watches it while it runs. Stop signals
// (SIGINT, SIGTERM, SIGHUP) are at their default action in it and none is blocked, whatever the
// test was started with (a background job's SIGINT is ignored). Killed and reaped if the test
// leaves it running. Throws std::system_error when it cannot be started.
class Running {
 public:
  explicit Running(const Command& command);
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  ~Running();

  // Once it has ended, how, and what was captured; nothing if it runs on past `most`.
  std::optional<Result> Wait(std::chrono::milliseconds most);
  Result Wait();
  // POSIX: sends it the signal. Throws on Windows, which has none to send.
  void Signal(int signal) const;

  struct System;

 private:
  std::unique_ptr<System> system_;
};

// Runs the program to its end.
inline Result Run(const Command& command) {
  return Running(command).Wait();
}

// Where a program of that name is found on PATH, as a command would be; nothing if nowhere.
std::optional<std::filesystem::path> FindOnPath(const std::string& name);

}  // namespace estirpe::testing
