// A fresh headless world per test: memory store, assets from the source tree, log captured.
#pragma once

#include <gtest/gtest.h>

#include "platform/engine/engine.h"

namespace gloop::test {

/// Absolute path of the repository's assets folder.
const std::string& AssetsRoot();

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace gloop::test
