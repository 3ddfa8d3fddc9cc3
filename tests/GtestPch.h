// GoogleTest as the tests' precompiled header. Marked a system header as it is
// where it is installed: through the precompiled header the compiler would
// otherwise warn about the standard library's own code inlined into the tests.
#pragma once
#pragma GCC system_header
#include <gtest/gtest.h>
