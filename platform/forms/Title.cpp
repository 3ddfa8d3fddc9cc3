// The application's default title: the executable's name by the platform's rule.
#include <string>
#include <string_view>

#include "platform/forms/Forms.h"
#include "platform/forms/Utf8.h"

std::string TitleFromExecutable(std::string_view Path) {
  using namespace forms;
  // Windows paths separate their folders with either slash.
#if defined(_WIN32)
  const size_t Slash = Path.find_last_of("/\\");
#else
  const size_t Slash = Path.find_last_of('/');
#endif
  std::string_view Name = Slash == std::string_view::npos ? Path : Path.substr(Slash + 1);
  const size_t Dot = Name.find_last_of('.');
  if (Dot != std::string_view::npos && Dot > 0) Name = Name.substr(0, Dot);
  return Name.empty() ? std::string() : LowerCaseFrom(Name, Utf8Length(Name, 0));
}
