/*
 * Checks that AddTrailingBackslash appends a backslash to a DOS path without one.
 */
#include "engine/paths.h"

#include <gtest/gtest.h>

namespace veskor {
namespace {

TEST(Paths, Placeholder) { EXPECT_EQ(AddTrailingBackslash("C:\\OUT", PathStyle::Dos), "C:\\OUT\\"); }

}  // namespace
}  // namespace veskor
