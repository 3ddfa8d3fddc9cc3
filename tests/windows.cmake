# The unit tests of the Windows build, run under wine (tests/with-wine.sh, the
# toolchain's emulator): numbers/, platform/rtl and the platform-free parts of
# the form library. One CTest entry per test program, as each start of wine
# costs a second or more; the prefix is made once for the whole run.
set(niz_wine ${CMAKE_CURRENT_SOURCE_DIR}/with-wine.sh)
set(niz_wineprefix ${PROJECT_BINARY_DIR}/wineprefix)

add_test(NAME windows.prefix COMMAND ${niz_wine} --init)
add_test(NAME windows.prefix.stop COMMAND ${niz_wine} --stop)
set_tests_properties(windows.prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 400
                     ENVIRONMENT NIZ_WINEPREFIX=${niz_wineprefix})
set_tests_properties(windows.prefix.stop PROPERTIES FIXTURES_CLEANUP wine
                     ENVIRONMENT NIZ_WINEPREFIX=${niz_wineprefix})

# niz_wine_test(<name> SOURCES <files> LIBRARIES <libs> [ENVIRONMENT <vars>])
function(niz_wine_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest_main)
  add_test(NAME windows.${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(windows.${name} PROPERTIES FIXTURES_REQUIRED wine LABELS windows TIMEOUT 600
                       ENVIRONMENT "NIZ_WINEPREFIX=${niz_wineprefix};${ARG_ENVIRONMENT}")
endfunction()

niz_wine_test(rtl_test SOURCES rtl/SysUtilsTest.cpp rtl/RandomTest.cpp LIBRARIES niz_rtl)
niz_wine_test(numbers_test SOURCES numbers/CreateElementsTest.cpp numbers/OperationsTest.cpp numbers/SortTest.cpp
              LIBRARIES niz_numbers)
niz_wine_test(forms_unit_test SOURCES forms/ComponentTest.cpp forms/TextWrapTest.cpp forms/PasteTextTest.cpp
                                      forms/EditHistoryTest.cpp forms/TitleTest.cpp
              LIBRARIES niz_forms)

# The user's decimal separator as wine takes it from the locale it is started in.
foreach(locale_case "C.UTF-8;." "de_DE.UTF-8;," "fr_FR.UTF-8;,")
  list(GET locale_case 0 locale)
  list(GET locale_case 1 separator)
  add_test(NAME windows.rtl_test.separator.${locale}
           COMMAND rtl_test --gtest_brief=1 --gtest_filter=DecimalSeparator.*)
  add_test(NAME windows.numbers_test.separator.${locale}
           COMMAND numbers_test --gtest_brief=1 --gtest_filter=MeanText.*)
  set_tests_properties(windows.rtl_test.separator.${locale} windows.numbers_test.separator.${locale} PROPERTIES
                       FIXTURES_REQUIRED wine LABELS windows TIMEOUT 120 ENVIRONMENT
                       "NIZ_WINEPREFIX=${niz_wineprefix};LC_ALL=${locale};NIZ_EXPECTED_SEPARATOR=${separator}")
endforeach()

# The program as a user gets and uses it under wine: its packages and its window
# (tests/wine).
add_subdirectory(wine)
