// Where the program finds its message catalogs: beside it in a build tree, else
// in the installed share/locale relative to its own folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/forms/fltk/EditTesting.h"

TEST(MessageCatalogs, BesideTheProgramInABuildTreeElseTheInstalledOnes) {
  EXPECT_EQ(MessageCatalogDirFor(NIZ_TEST_BUILD_DIR "/niz"), NIZ_TEST_CATALOG_DIR);
  EXPECT_EQ(MessageCatalogDirFor("/usr/bin/niz"), "/usr/bin/../share/locale");
  const std::filesystem::path Scratch = std::filesystem::temp_directory_path() / ("niz-catalog-dir-test-" + std::to_string(getpid()));
  std::filesystem::remove_all(Scratch);
  std::filesystem::create_directories(Scratch / "bin");
  EXPECT_EQ(MessageCatalogDirFor((Scratch / "bin/niz").string()), (Scratch / "bin/../share/locale").string());
  std::filesystem::create_directories(Scratch / "bin/share/locale");
  EXPECT_EQ(MessageCatalogDirFor((Scratch / "bin/niz").string()), (Scratch / "bin/share/locale").string());
  std::filesystem::remove_all(Scratch);
}
