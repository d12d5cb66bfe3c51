// A fixture whose tests run once at each scan level that this build and processor have, named
// by the level, with the level in use set back after each.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/simd/scan.h"

namespace veskor::test {

class AtScanLevel : public testing::TestWithParam<ScanLevel> {
 protected:
  void SetUp() override {
    previous_ = CurrentScanLevel();
    SetScanLevel(GetParam());
    ASSERT_EQ(CurrentScanLevel(), GetParam());
  }
  void TearDown() override { SetScanLevel(previous_); }

 private:
  ScanLevel previous_ = ScanLevel::Portable;
};

inline std::string ScanLevelTestName(const testing::TestParamInfo<ScanLevel>& info) {
  return ScanLevelName(info.param);
}

}  // namespace veskor::test
