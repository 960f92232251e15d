// HeapTest.cpp - a deleted vessel's memory goes back: creating and deleting vessels of
// each segment class many times leaves the live heap bytes where they were.
#include <gtest/gtest.h>

#include "hostsim/host/world.h"
#include "hostsim/testing/heap_count.h"

namespace {

using hostsim::TheWorld;
using hostsim::testing::CountHeap;

class Heap : public ::testing::Test {
protected:
    void SetUp() override {
        TheWorld().Clear();
        TheWorld().SetFolders({TRUSS_SOURCE_DIR, TEST_MODULE_DIR, {}});
    }
    void TearDown() override { TheWorld().Clear(); }

    /// One vessel's life: created, its post-creation, one frame, deleted.
    static void Cycle(const char* cls) {
        const hostsim::Vessel& v = TheWorld().CreateVessel("Segment", cls);
        v.callbacks()->clbkPostCreation();
        TheWorld().Frame(1.0);
        TheWorld().DeleteVessel(v);
    }
};

TEST_F(Heap, VesselsCreatedAndDeletedKeepTheLiveBytesFlat) {
    const struct {
        const char* cls;
        long minimum;  // bytes one live vessel holds at the least (its plug-in's part counted too)
    } cases[] = {{"kvt_trs34", 8000}, {"kvt_trs6", 8000}, {"kvt_trs5", 500}};
    for (const auto& c : cases) {
        for (int i = 0; i < 100; ++i) Cycle(c.cls);  // modules, class files and the world's tables settle
        const std::int64_t before = CountHeap().liveBytes;
        const hostsim::Vessel& one = TheWorld().CreateVessel("One", c.cls);
        EXPECT_GT(CountHeap().liveBytes - before, c.minimum) << c.cls << ": the count sees the vessel";
        TheWorld().DeleteVessel(one);
        for (int i = 0; i < 10000; ++i) Cycle(c.cls);
        EXPECT_EQ(CountHeap().liveBytes, before) << c.cls;
    }
}

}  // namespace
