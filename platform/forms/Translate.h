// The library's own texts (the edit box's menu) in the user's language, through
// gettext message catalogs.
#pragma once

#include <string>
#include <string_view>

namespace forms {

// Reads the user's messages locale (gettext's order: LANGUAGE, then LC_ALL,
// LC_MESSAGES, LANG) and binds the catalogs of CatalogDir. Only the messages
// category changes: numbers keep the format they have.
void StartTranslations(const std::string& CatalogDir);
// The folder of the catalogs for a program at ExePath: share/locale beside it
// (a build tree), else the installed one relative to it.
std::string CatalogDirFor(std::string_view ExePath);
// The translation of an English text; the text itself when there is none.
const char* Translate(const char* MsgId);

}  // namespace forms
