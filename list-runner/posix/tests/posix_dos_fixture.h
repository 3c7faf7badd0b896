// A PosixDos beside a scratch directory of its own, for the tests of the POSIX layer.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "posix_dos.h"
#include "scratch_directory.h"

namespace tovrik {

class TovrikPosixDos : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }

  std::string PathOf(const char* name) const { return scratch / name; }

  dostest::ScratchDirectory scratch{"tovrik-posix"};
  char* noArguments[1] = {nullptr};
  char* environment[3] = {const_cast<char*>("COMSPEC=/bin/sh"), const_cast<char*>("A=1"), nullptr};
  PosixDos dos{std::span<char* const>(noArguments, 0), environment};
};

}  // namespace tovrik
