// The program's few words on its standard error, written only when they go at once.
#include "platform/forms/fltk/Diagnostics.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>


namespace forms {

void Diagnose(std::string_view Line) noexcept {
  // One write of at most PIPE_BUF bytes: whole or not at all on a pipe with room.
  char Buffer[512];
  const std::string_view Name = program_invocation_short_name;
  size_t N = 0;
  for (const std::string_view Piece : {Name, std::string_view(": "), Line})
    for (const char C : Piece)
      if (N < sizeof Buffer - 1) Buffer[N++] = C;
  Buffer[N++] = '\n';
  pollfd P{STDERR_FILENO, POLLOUT, 0};
  if (poll(&P, 1, 0) != 1 || (P.revents & POLLOUT) == 0) return;
  while (write(STDERR_FILENO, Buffer, N) < 0 && errno == EINTR) {
  }
}

}  // namespace forms
