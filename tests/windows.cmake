# The unit tests of the Windows build, run under wine (tests/with-wine.sh, the
# toolchain's emulator): numbers/, platform/rtl and the platform-free parts of
# the form library. One CTest entry per test program, as each start of wine
# costs a second or more; the prefix is made once for the whole run. Wine keeps
# the user's regional settings in the prefix and rewrites them when a program
# starts in another locale: the tests of the prefix run one at a time.
set(niz_wine ${CMAKE_CURRENT_SOURCE_DIR}/with-wine.sh)
set(niz_wineprefix ${PROJECT_BINARY_DIR}/wineprefix)

add_test(NAME windows.prefix COMMAND ${niz_wine} --init)
add_test(NAME windows.prefix.stop COMMAND ${niz_wine} --stop)
set_tests_properties(windows.prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 400
                     ENVIRONMENT NIZ_WINEPREFIX=${niz_wineprefix})
set_tests_properties(windows.prefix.stop PROPERTIES FIXTURES_CLEANUP wine
                     ENVIRONMENT NIZ_WINEPREFIX=${niz_wineprefix})

# niz_wine_test(<name> [DISPLAY] SOURCES <files> LIBRARIES <libs> [ENVIRONMENT <vars>]):
# DISPLAY for a test that makes windows, which wine makes only on an X display
# (a private Xvfb one).
function(niz_wine_test name)
  cmake_parse_arguments(ARG "DISPLAY" "" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest_main)
  if(ARG_DISPLAY)
    add_test(NAME windows.${name}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with-xvfb.sh -- ${niz_wine} $<TARGET_FILE:${name}> --gtest_brief=1)
  else()
    add_test(NAME windows.${name} COMMAND ${name} --gtest_brief=1)
  endif()
  set_tests_properties(windows.${name} PROPERTIES FIXTURES_REQUIRED wine LABELS windows TIMEOUT 600
                       RESOURCE_LOCK wineprefix
                       ENVIRONMENT "NIZ_WINEPREFIX=${niz_wineprefix};${ARG_ENVIRONMENT}")
endfunction()

niz_wine_test(rtl_test SOURCES rtl/SysUtilsTest.cpp rtl/RandomTest.cpp rtl/ListPieceTest.cpp rtl/HugePagesTest.cpp
              LIBRARIES niz_rtl)
niz_wine_test(numbers_test SOURCES numbers/CreateElementsTest.cpp numbers/OperationsTest.cpp numbers/SortTest.cpp
                      numbers/DrawnListTest.cpp
              LIBRARIES niz_numbers)
# A control of the ownership tests makes its window.
niz_wine_test(forms_unit_test DISPLAY
              SOURCES forms/ComponentTest.cpp forms/TextWrapTest.cpp forms/PasteTextTest.cpp forms/EditHistoryTest.cpp
                      forms/TitleTest.cpp forms/Utf16LengthTest.cpp
                      forms/ListTextTest.cpp forms/PieceTableTest.cpp forms/TextWordsTest.cpp forms/ListEditTextTest.cpp
              LIBRARIES niz_forms)

# The backend itself: the real form on the system's controls.
niz_wine_test(forms_win32_test DISPLAY SOURCES forms/Win32BackendTest.cpp
              LIBRARIES "$<LINK_LIBRARY:WHOLE_ARCHIVE,niz_window>" niz_forms niz_numbers)

# The user's decimal separator as wine takes it from the locale it is started in.
foreach(locale_case "C.UTF-8;." "de_DE.UTF-8;," "fr_FR.UTF-8;,")
  list(GET locale_case 0 locale)
  list(GET locale_case 1 separator)
  add_test(NAME windows.rtl_test.separator.${locale}
           COMMAND rtl_test --gtest_brief=1 --gtest_filter=DecimalSeparator.*)
  add_test(NAME windows.numbers_test.separator.${locale}
           COMMAND numbers_test --gtest_brief=1 --gtest_filter=MeanText.*)
  set_tests_properties(windows.rtl_test.separator.${locale} windows.numbers_test.separator.${locale} PROPERTIES
                       FIXTURES_REQUIRED wine LABELS windows TIMEOUT 120 RESOURCE_LOCK wineprefix ENVIRONMENT
                       "NIZ_WINEPREFIX=${niz_wineprefix};LC_ALL=${locale};NIZ_EXPECTED_SEPARATOR=${separator}")
endforeach()

# The program as a user gets and uses it under wine: its packages and its window
# (tests/wine).
add_subdirectory(wine)
