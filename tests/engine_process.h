// Runs the built engine as a child process and talks to it through pipes,
// as a GUI would: lines to its standard input, lines from its standard output.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// True where the tests and the engine run under a user-mode emulator (a
// 32-bit build on a kernel that runs no 32-bit program). Such an emulator
// reserves the whole guest address space when it starts and ignores the
// guest's address-space limit, so no limit there can make an allocation fail.
inline bool UnderEmulator() { return TALVORN_RUNNER[0] != '\0'; }

// The address space a process maps (its VmSize), in bytes; 0 when /proc
// does not tell. An address-space limit is set relative to it.
inline int64_t MappedBytes(pid_t pid)
{
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE *f = fopen(path, "r");
  if (!f)
    return 0;
  long long kb = 0;
  while (fgets(line, sizeof line, f))
    if (sscanf(line, "VmSize: %lld kB", &kb) == 1)
      break;
  fclose(f);
  return (int64_t)kb * 1024;
}

// Runs body() in a forked child whose address space is limited to `room`
// bytes beyond what it maps once prepare() has run, and returns the int the
// body returned, or -1 when the child did not report one. Memory that
// earlier tests freed may still be counted as mapped and goes back to the
// system first; the limit and whatever the body allocated end with the child.
template <class Prepare, class Body> int InLimitedChild(int64_t room, Prepare prepare, Body body)
{
  int report[2];
  if (pipe(report) != 0)
    return -1;
  fflush(stdout);  // nothing buffered may be written twice
  const pid_t pid = fork();
  if (pid == 0)
  {
    close(report[0]);
    prepare();
    malloc_trim(0);
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0)
      _exit(2);
    limit.rlim_cur = (rlim_t)(MappedBytes(getpid()) + room);
    if (setrlimit(RLIMIT_AS, &limit) != 0)
      _exit(2);
    const int got = body();
    _exit(write(report[1], &got, sizeof got) == (ssize_t)sizeof got ? 0 : 2);
  }
  close(report[1]);
  int got = -1;
  if (pid < 0 || read(report[0], &got, sizeof got) != (ssize_t)sizeof got)
    got = -1;
  close(report[0]);
  int status = 0;
  if (pid > 0)
    waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? got : -1;
}

class EngineProcess
{
public:
  EngineProcess()
  {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
      return;
    pid_ = fork();
    if (pid_ == 0)
    {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]); close(in[1]); close(out[0]); close(out[1]);
      // a build whose programs this machine cannot run starts them under
      // its emulator, as ctest starts the tests
      if (UnderEmulator())
        execl(TALVORN_RUNNER, TALVORN_RUNNER, TALVORN_BINARY, (char *)nullptr);
      else
        execl(TALVORN_BINARY, TALVORN_BINARY, (char *)nullptr);
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_engine_ = in[1];
    from_engine_ = out[0];
    signal(SIGPIPE, SIG_IGN);
  }

  ~EngineProcess()
  {
    CloseInput();
    if (pid_ > 0 && !exited_)
    {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (from_engine_ >= 0)
      close(from_engine_);
  }

  // Writes one command line (a newline is added).
  void Send(const std::string &line) { Write(line + "\n"); }
  // Writes raw bytes, for lines without newline or huge lines.
  void Write(const std::string &bytes)
  {
    sent_ = true;
    size_t done = 0;
    while (done < bytes.size())
    {
      ssize_t n = write(to_engine_, bytes.data() + done, bytes.size() - done);
      if (n <= 0)
        return;
      done += (size_t)n;
    }
  }

  void CloseInput()
  {
    if (to_engine_ >= 0)
      close(to_engine_);
    to_engine_ = -1;
  }

  // Next output line without its newline; false on end of output or timeout.
  bool ReadLine(std::string &line, int timeout_ms = 10000)
  {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (true)
    {
      size_t nl = pending_.find('\n');
      if (nl != std::string::npos)
      {
        line = pending_.substr(0, nl);
        pending_.erase(0, nl + 1);
        return true;
      }
      int left = MillisecondsUntil(deadline);
      if (left <= 0)
        return false;
      struct pollfd pfd = {from_engine_, POLLIN, 0};
      if (poll(&pfd, 1, left) <= 0)
        return false;
      char buf[4096];
      ssize_t n = read(from_engine_, buf, sizeof buf);
      if (n <= 0)
      {
        // the output ended: a last line without its newline still counts
        if (pending_.empty())
          return false;
        line.swap(pending_);
        pending_.clear();
        return true;
      }
      pending_.append(buf, (size_t)n);
    }
  }

  // Lines up to and including the first that begins with prefix (every line
  // read when it never comes). timeout_ms bounds the whole wait, so that an
  // engine that keeps talking without ever saying it cannot hang the test.
  std::vector<std::string> ReadUntil(const std::string &prefix, int timeout_ms = 10000)
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::vector<std::string> lines;
    std::string line;
    while (ReadLine(line, MillisecondsUntil(deadline)))
    {
      lines.push_back(line);
      if (line.compare(0, prefix.size(), prefix) == 0)
        break;
    }
    return lines;
  }

  // Every line until the engine closes its output, within timeout_ms.
  std::vector<std::string> ReadAll(int timeout_ms = 10000)
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::vector<std::string> lines;
    std::string line;
    while (ReadLine(line, MillisecondsUntil(deadline)))
      lines.push_back(line);
    return lines;
  }

  // Reads the three start-up banner lines and returns them. The banner is not
  // flushed on its own, so when nothing has been sent yet an "isready" brings
  // it out (its "readyok" is read and dropped).
  std::vector<std::string> ReadBanner()
  {
    bool prod = !sent_;
    if (prod)
      Send("isready");
    std::vector<std::string> lines;
    std::string line;
    for (int i = 0; i < 3 && ReadLine(line); i++)
      lines.push_back(line);
    if (prod)
      ReadLine(line);
    return lines;
  }

  // The engine's process id, for limits set on it from outside.
  pid_t Pid() const { return pid_; }

  // Exit status, or -1 when the engine is still running after timeout_ms
  // (or died by a signal).
  int WaitExit(int timeout_ms = 10000)
  {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline)
    {
      int status;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_)
      {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(2000);
    }
    return -1;
  }

private:
  static int MillisecondsUntil(std::chrono::steady_clock::time_point deadline)
  {
    return (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
        .count();
  }

  pid_t pid_ = -1;
  int to_engine_ = -1, from_engine_ = -1;
  bool exited_ = false;
  bool sent_ = false;
  std::string pending_;
};

// Sends the lines, then "isready", and returns what came before "readyok":
// by then the engine has read the lines and acted on them.
inline std::vector<std::string> Exchange(EngineProcess &engine, const std::vector<std::string> &lines)
{
  for (const auto &l : lines)
    engine.Send(l);
  engine.Send("isready");
  std::vector<std::string> got = engine.ReadUntil("readyok", 60000);
  EXPECT_FALSE(got.empty());
  if (!got.empty() && got.back() == "readyok")
    got.pop_back();
  else
    ADD_FAILURE() << "no readyok";
  return got;
}
