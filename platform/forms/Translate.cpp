// The library's own texts in the user's language: gettext's catalogs of the domain "niz".
#include "platform/forms/Translate.h"

#include "platform/forms/fltk/EditTesting.h"

#include <libintl.h>
#include <sys/stat.h>

#include <clocale>

#ifndef NIZ_LOCALEDIR_FROM_BINDIR
#define NIZ_LOCALEDIR_FROM_BINDIR "../share/locale"
#endif

namespace forms {

namespace {
constexpr const char* Domain = "niz";
}

void StartTranslations(const std::string& CatalogDir) {
  // LC_MESSAGES alone: LC_ALL would change the decimal point of every number
  // formatted with the C library.
  std::setlocale(LC_MESSAGES, "");
  bindtextdomain(Domain, CatalogDir.c_str());
  // The widgets draw UTF-8, whatever the character type category says.
  bind_textdomain_codeset(Domain, "UTF-8");
}

std::string CatalogDirFor(std::string_view ExePath) {
  const size_t Slash = ExePath.find_last_of('/');
  const std::string Dir(Slash == std::string_view::npos ? std::string_view(".") : ExePath.substr(0, Slash));
  const std::string BuildTree = Dir + "/share/locale";
  struct stat S{};
  if (stat(BuildTree.c_str(), &S) == 0 && S_ISDIR(S.st_mode)) return BuildTree;
  return Dir + "/" NIZ_LOCALEDIR_FROM_BINDIR;
}

const char* Translate(const char* MsgId) { return dgettext(Domain, MsgId); }

}  // namespace forms

void UseMessageCatalogs(const std::string& CatalogDir) { forms::StartTranslations(CatalogDir); }
std::string MessageCatalogDirFor(std::string_view ExePath) { return forms::CatalogDirFor(ExePath); }
