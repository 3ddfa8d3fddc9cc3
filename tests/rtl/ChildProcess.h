// Runs a helper program with an environment of the test's choosing and collects
// what it writes to standard output.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
