#pragma once
#include <gtest/gtest.h>

#include "lattice_helpers.h"

// Every test starts from the state of a fresh process and releases its lattice.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override { resetModel(); }
    void TearDown() override
    {
        destroyLattice(state.cells);
        state.cells = nullptr;
    }
};
