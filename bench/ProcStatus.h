// A process's memory figures as the kernel reports them.
#pragma once

#include <charconv>
#include <fstream>
#include <string>
#include <string_view>

// A field of /proc/<Process>/status in KiB ("VmRSS", "VmHWM"); Process is a
// pid or "self". -1 when the field is absent.
inline long StatusKiB(const std::string& Process, std::string_view Field) {
  std::ifstream In("/proc/" + Process + "/status");
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line.compare(0, Field.size(), Field) != 0 || Line.size() <= Field.size() || Line[Field.size()] != ':')
      continue;
    size_t P = Field.size() + 1;
    while (P < Line.size() && (Line[P] == ' ' || Line[P] == '\t')) ++P;
    long V = -1;
    std::from_chars(Line.data() + P, Line.data() + Line.size(), V);
    return V;
  }
  return -1;
}
