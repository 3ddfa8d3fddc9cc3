// The default title from the executable's name, and the text of the error box.
#include <gtest/gtest.h>

#include <string>

#include "platform/forms/Forms.h"

TEST(TitleTest, TitleIsTheFileNameWithoutExtensionAllButTheFirstInLowerCase) {
  const struct {
    const char* Path;
    const char* Title;
  } Cases[] = {
      {"MojNiz", "Mojniz"},
      {"/a/b/niz", "niz"},
      {"/usr/local/bin/NIZ", "Niz"},
      {"x.exe", "x"},
      {"/opt/My.Prog.exe", "My.prog"},     // only the last part is the extension
      {"/a.dir/Niz", "Niz"},               // a dot in a folder is no extension
      {"/a/.Hidden", ".hidden"},           // nor one that starts the name
      {"Niz.", "Niz"},
      {"/a/b/", ""},
      {"", ""},
      {"\xC4\x8C""A\xC5\xA0""A", "\xC4\x8C""a\xC5\xA1""a"},                  // ČAŠA -> Čaša
      {"/x/\xC5\xBD""ELJKO.exe", "\xC5\xBD""eljko"},                         // ŽELJKO -> Željko
      {"\xD0\x9D\xD0\x98\xD0\x97", "\xD0\x9D\xD0\xB8\xD0\xB7"},             // НИЗ -> Низ
      {"\xCE\x91\xCE\x92\xCE\x93", "\xCE\x91\xCE\xB2\xCE\xB3"},             // ΑΒΓ -> Αβγ
      {"A\xFF""B", "A\xFF""b"},                                              // a byte that is no character stays
      {"\xC3\x80\x80""B", "\xC3\x80\x80""b"},                                // so does a stray continuation byte
  };
  for (const auto& Case : Cases) EXPECT_EQ(TitleFromExecutable(Case.Path), Case.Title) << Case.Path;
}

TEST(TitleTest, GreekCapitalsLowerWithTheirAccentsAndSigmaEndsAWordInItsFinalForm) {
  const struct {
    const char* Path;
    const char* Title;
  } Cases[] = {
      {"ΣΊΣΥΦΟΣ", "Σίσυφος"},
      {"/usr/bin/ΟΔΥΣΣΕΥΣ", "Οδυσσευς"},
      {"ΆΈΉΊΌΎΏ", "Άέήίόύώ"},
      {"ΪΫ", "Ϊϋ"},
      {"ΑΣ.exe", "Ας"},           // the extension goes first: the sigma ends the name
      {"ΑΣ-ΒΣ", "Ας-βς"},         // a sign ends a word
      {"ΑΣ2", "Ας2"},             // so does a digit
      {"Α-Σ", "Α-σ"},             // a sigma alone is no word's end
      {"ΣΣ", "Σς"},               // the first character stays as it is
      {"Σ", "Σ"},
      {"ΣΑ", "Σα"},
      {"ΝΙΣ\xFF", "Νις\xFF"},    // a byte that is no character is no letter
      {"\xD0\x8D\xD0\x80", "\xD0\x8D\xD1\x90"},  // ЍЀ -> Ѝѐ
  };
  for (const auto& Case : Cases) EXPECT_EQ(TitleFromExecutable(Case.Path), Case.Title) << Case.Path;
}

TEST(TitleTest, ErrorBoxTextEndsInAPeriodAfterLettersOnly) {
  const struct {
    const char* Message;
    const char* Text;
  } Cases[] = {
      {"Range check error", "Range check error."},
      {"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
      {"Done.", "Done."},
      {"Stop!", "Stop!"},
      {"", ""},
      {"count 5", "count 5."},       // a digit comes after "."
      {"a/b", "a/b."},               // so does "/"
      {"a-", "a-"},                  // "-", "," and a space come before it
      {"a,", "a,"},
      {"a ", "a "},
      {"\xC5\xA1", "\xC5\xA1."},     // a letter beyond ASCII
  };
  for (const auto& Case : Cases) EXPECT_EQ(ErrorBoxText(Case.Message), Case.Text) << Case.Message;
}

#if defined(_WIN32)
TEST(TitleTest, WindowsPathsSeparateTheirFoldersWithEitherSlash) {
  const struct {
    const char* Path;
    const char* Title;
  } Cases[] = {
      {"C:\\Program Files\\niz\\niz.exe", "niz"},
      {"C:\\Program Files\\niz\\NIZ.EXE", "Niz"},
      {"C:/Users/x/MojNiz.exe", "Mojniz"},
      {"\\\\server\\share\\a.b\\Niz", "Niz"},
      {"C:\\a/b\\\xC5\xBD""ELJKO.exe", "\xC5\xBD""eljko"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(TitleFromExecutable(Case.Path), Case.Title) << Case.Path;
}
#endif
