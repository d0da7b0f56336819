// Starting a program on POSIX: posix_spawn, with the environment and the standard streams set up
// by the spawn's own attributes and file actions, so nothing runs between fork and exec.

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <tuple>

#include "support/Process.h"

extern char** environ;

namespace estirpe::testing {
namespace {

namespace fs = std::filesystem;

// One open descriptor, closed when it goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }

  int Get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// A pipe whose ends do not pass into programs started later; the end dup'd into the program's
// stream does, as dup2 clears the flag.
std::pair<Descriptor, Descriptor> Pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe");
  return {Descriptor(ends[0]), Descriptor(ends[1])};
}

// The spawn's file actions and attributes, destroyed with it.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
  }

  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
};

std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (const std::string& text : strings) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<std::string> Environment(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (changes.count(text.substr(0, text.find('='))) == 0) environment.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (value) environment.push_back(name + "=" + *value);
  }
  return environment;
}

// Writes the bytes into the pipe (again and again if endless) until done or nobody reads.
void Feed(Descriptor end, const std::string& bytes, bool endless) {
  // A write into a pipe that nobody reads raises SIGPIPE for this thread: blocked here, it is
  // taken below and never ends the test.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
  bool open = true;
  do {
    for (std::size_t done = 0; open && done < bytes.size();) {
      const ssize_t wrote = ::write(end.Get(), bytes.data() + done, bytes.size() - done);
      if (wrote > 0) {
        done += static_cast<std::size_t>(wrote);
      } else if (wrote < 0 && errno != EINTR) {
        open = false;
      }
    }
  } while (open && endless);
  end.Close();
  const timespec now{};
  while (sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
  }
}

void Drain(Descriptor end, std::string& text) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(end.Get(), buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      return;
    }
  }
}

// The program's path as given, made absolute when it names a folder, so that it means the same
// whatever folder the program runs in.
std::string ProgramPath(const std::string& program) {
  if (program.find('/') == std::string::npos) return program;
  return fs::absolute(program).string();
}

}  // namespace

struct Running::System {
  pid_t pid = -1;
  std::thread writer;
  std::thread outReader;
  std::thread errReader;
  std::string out;
  std::string err;

  // Once the program is reaped: the threads end with its streams.
  Result Ended(int how, const struct rusage& usage) {
    pid = -1;
    for (std::thread* thread : {&writer, &outReader, &errReader}) {
      if (thread->joinable()) thread->join();
    }
    Result result;
    if (WIFSIGNALED(how)) {
      result.signal = WTERMSIG(how);
      result.status = 128 + result.signal;
    } else {
      result.status = WEXITSTATUS(how);
    }
    result.out = std::move(out);
    result.err = std::move(err);
    result.peakKilobytes = usage.ru_maxrss;  // Linux counts it in kilobytes
    return result;
  }
};

Running::Running(const Command& command) : system_(std::make_unique<System>()) {
  if (command.arguments.empty()) throw std::invalid_argument("no program to run");
  if (command.out.to == Output::To::SameAsOut) {
    throw std::invalid_argument("the output cannot go where the output goes");
  }
  SpawnSetup setup;
  posix_spawn_file_actions_t* files = &setup.files;
  Descriptor inEnd, outEnd, errEnd;  // this process's ends of the pipes
  Descriptor inChild, outChild, errChild;

  switch (command.in.from) {
    case Input::From::Nothing:
      posix_spawn_file_actions_addopen(files, 0, "/dev/null", O_RDONLY, 0);
      break;
    case Input::From::File:
      posix_spawn_file_actions_addopen(files, 0, command.in.file.c_str(), O_RDONLY, 0);
      break;
    case Input::From::Bytes:
    case Input::From::Endless:
      std::tie(inChild, inEnd) = Pipe();
      posix_spawn_file_actions_adddup2(files, inChild.Get(), 0);
      break;
  }
  const auto direct = [&](const Output& output, int fd, Descriptor& ours, Descriptor& theirs) {
    switch (output.to) {
      case Output::To::Captured:
        std::tie(ours, theirs) = Pipe();
        posix_spawn_file_actions_adddup2(files, theirs.Get(), fd);
        break;
      case Output::To::Discarded:
        posix_spawn_file_actions_addopen(files, fd, "/dev/null", O_WRONLY, 0);
        break;
      case Output::To::File:
        posix_spawn_file_actions_addopen(files, fd, output.file.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
      case Output::To::SameAsOut:
        if (command.out.to == Output::To::Closed) {
          posix_spawn_file_actions_addclose(files, fd);
        } else {
          posix_spawn_file_actions_adddup2(files, 1, fd);
        }
        break;
      case Output::To::Closed:
        posix_spawn_file_actions_addclose(files, fd);
        break;
    }
  };
  direct(command.out, 1, outEnd, outChild);
  direct(command.err, 2, errEnd, errChild);
  for (const auto& [from, to] : command.descriptors) {
    posix_spawn_file_actions_adddup2(files, from, to);
  }
  // Last, so that the files above are named from this process's folder.
  if (!command.folder.empty()) {
    posix_spawn_file_actions_addchdir_np(files, command.folder.c_str());
  }

  sigset_t stops;
  sigemptyset(&stops);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
  posix_spawnattr_setsigdefault(&setup.attributes, &stops);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> arguments = command.arguments;
  arguments[0] = ProgramPath(arguments[0]);
  const std::vector<std::string> environment = Environment(command.environment);
  const std::vector<char*> argv = Pointers(arguments);
  const std::vector<char*> envp = Pointers(environment);
  const bool lookUp = arguments[0].find('/') == std::string::npos;
  const int failed = (lookUp ? posix_spawnp : posix_spawn)(
      &system_->pid, argv[0], files, &setup.attributes, argv.data(), envp.data());
  if (failed != 0) {
    system_->pid = -1;
    throw std::system_error(failed, std::generic_category(), "cannot start " + arguments[0]);
  }
  if (inEnd.Get() >= 0) {
    system_->writer = std::thread(Feed, std::move(inEnd), command.in.bytes,
                                  command.in.from == Input::From::Endless);
  }
  if (outEnd.Get() >= 0)
    system_->outReader = std::thread(Drain, std::move(outEnd), std::ref(system_->out));
  if (errEnd.Get() >= 0)
    system_->errReader = std::thread(Drain, std::move(errEnd), std::ref(system_->err));
}

Running::~Running() {
  if (system_->pid > 0) {
    ::kill(system_->pid, SIGKILL);
    int how = 0;
    struct rusage usage {};
    while (::wait4(system_->pid, &how, 0, &usage) < 0 && errno == EINTR) {
    }
    system_->Ended(how, usage);
  }
}

std::optional<Result> Running::Wait(std::chrono::milliseconds most) {
  if (system_->pid <= 0) throw std::logic_error("waited for a program already ended");
  const auto until = std::chrono::steady_clock::now() + most;
  for (;;) {
    int how = 0;
    struct rusage usage {};
    if (::wait4(system_->pid, &how, WNOHANG, &usage) == system_->pid) {
      return system_->Ended(how, usage);
    }
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

Result Running::Wait() {
  if (system_->pid <= 0) throw std::logic_error("waited for a program already ended");
  int how = 0;
  struct rusage usage {};
  while (::wait4(system_->pid, &how, 0, &usage) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "wait4");
  }
  return system_->Ended(how, usage);
}

void Running::Signal(int signal) const {
  if (system_->pid > 0) ::kill(system_->pid, signal);
}

std::optional<fs::path> FindOnPath(const std::string& name) {
  const auto runnable = [](const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
  };
  if (name.find('/') != std::string::npos) {
    return runnable(name) ? std::optional<fs::path>(name) : std::nullopt;
  }
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', at), folders.size());
    const std::string folder = folders.substr(at, end - at);
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    if (runnable(candidate)) return candidate;
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace estirpe::testing
