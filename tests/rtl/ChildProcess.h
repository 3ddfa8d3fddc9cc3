// Child processes of a test: a helper program run with an environment of the
// test's choosing, or a forked copy running a piece of the test; and the memory
// the process holds.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct TChildResult {
  int ExitStatus = -1;  // the exit code, or -1 when it did not exit normally
  std::string Output;
};

// Environment entries are "NAME=value"; nothing of the test's own environment is
// passed on, so a locale set in the shell cannot leak into the child.
inline TChildResult RunChild(const std::string& Program, const std::vector<std::string>& Arguments,
                             const std::vector<std::string>& Environment) {
  TChildResult Result;
  int Pipe[2];
  if (pipe(Pipe) != 0) return Result;

  std::vector<char*> Argv;
  Argv.push_back(const_cast<char*>(Program.c_str()));
  for (const std::string& A : Arguments) Argv.push_back(const_cast<char*>(A.c_str()));
  Argv.push_back(nullptr);
  std::vector<char*> Envp;
  for (const std::string& E : Environment) Envp.push_back(const_cast<char*>(E.c_str()));
  Envp.push_back(nullptr);

  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
  posix_spawn_file_actions_addclose(&Actions, Pipe[1]);
  pid_t Pid = 0;
  const int Spawned = posix_spawn(&Pid, Program.c_str(), &Actions, nullptr, Argv.data(), Envp.data());
  posix_spawn_file_actions_destroy(&Actions);
  close(Pipe[1]);
  if (Spawned != 0) {
    close(Pipe[0]);
    return Result;
  }
  char Buffer[4096];
  for (;;) {
    const ssize_t Got = read(Pipe[0], Buffer, sizeof Buffer);
    if (Got <= 0) break;
    Result.Output.append(Buffer, static_cast<size_t>(Got));
  }
  close(Pipe[0]);
  int Status = 0;
  if (waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status)) Result.ExitStatus = WEXITSTATUS(Status);
  return Result;
}

// Runs Body in a forked copy of this process and returns the text it returned.
// An exception that escapes Body, or a child that does not exit with 0, is noted
// in the text, so that a comparison with the expected report fails.
inline std::string RunInChild(const std::function<std::string()>& Body) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return "(no pipe)";
  std::fflush(nullptr);
  const pid_t Pid = fork();
  if (Pid < 0) return "(no fork)";
  if (Pid == 0) {
    close(Pipe[0]);
    std::string Report;
    try {
      Report = Body();
    } catch (const std::exception& E) {
      Report = std::string("(escaped: ") + E.what() + ")";
    } catch (...) {
      Report = "(escaped exception)";
    }
    const bool Written = write(Pipe[1], Report.data(), Report.size()) == static_cast<ssize_t>(Report.size());
    _exit(Written ? 0 : 1);
  }
  close(Pipe[1]);
  std::string Report;
  char Buffer[4096];
  for (ssize_t Got; (Got = read(Pipe[0], Buffer, sizeof Buffer)) > 0;) Report.append(Buffer, static_cast<size_t>(Got));
  close(Pipe[0]);
  int Status = 0;
  if (waitpid(Pid, &Status, 0) != Pid || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    Report += " (child failed, status " + std::to_string(Status) + ")";
  return Report;
}

// Bytes the process holds now: of address space, and of those, resident.
struct TMemoryInUse {
  size_t AddressSpace = 0, Resident = 0;
};
inline TMemoryInUse MemoryInUse() {
  FILE* Statm = std::fopen("/proc/self/statm", "r");
  if (Statm == nullptr) return {};
  unsigned long Pages = 0, ResidentPages = 0;
  const int Read = std::fscanf(Statm, "%lu %lu", &Pages, &ResidentPages);
  std::fclose(Statm);
  const auto PageBytes = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return Read == 2 ? TMemoryInUse{Pages * PageBytes, ResidentPages * PageBytes} : TMemoryInUse{};
}
