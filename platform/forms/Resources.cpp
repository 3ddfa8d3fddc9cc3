// Resources: the texts embedded into the executable at build time and the
// pictures compiled into it, by name.
#include <map>
#include <string>

#include "platform/forms/Forms.h"

namespace {
// The table is built on first use, so a registration that runs during static initialization finds
// it ready, whatever the order of the source files.
std::map<std::string, std::string_view, std::less<>>& Resources() {
  static std::map<std::string, std::string_view, std::less<>> Table;
  return Table;
}
std::map<std::string, const char* const*, std::less<>>& Pictures() {
  static std::map<std::string, const char* const*, std::less<>> Table;
  return Table;
}
}  // namespace

// Keeps a view, not a copy: Data must outlive every lookup. A second registration under the same
// name replaces the first.
TResourceRegistration::TResourceRegistration(const char* Name, const char* Data, size_t Size) {
  Resources()[Name] = std::string_view(Data, Size);
}

std::string_view FindResource(std::string_view Name) {
  const auto It = Resources().find(Name);
  if (It == Resources().end()) throw Exception("Resource " + std::string(Name) + " not found");
  return It->second;
}

TPictureRegistration::TPictureRegistration(const char* Name, const char* const* Xpm) { Pictures()[Name] = Xpm; }

// A missing name throws, so callers need no test for an absent entry.
const char* const* FindPicture(std::string_view Name) {
  const auto It = Pictures().find(Name);
  if (It == Pictures().end()) throw Exception("Picture " + std::string(Name) + " not found");
  return It->second;
}
