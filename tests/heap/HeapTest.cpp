// HeapTest.cpp - a deleted vessel's memory goes back: creating and deleting vessels of
// each segment class many times leaves the live heap bytes where they were; frames and
// display redraws allocate nothing, and the host keeps nothing of a drawing that ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/host/display.h"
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

/// The demo truss in orbit with both arrays open and tracking, the array control
/// display open on the left.
class DemoHeap : public Heap {
protected:
    void SetUp() override {
        Heap::SetUp();
        TheWorld().LoadScenario(std::string(TRUSS_SOURCE_DIR) + "/Scenarios/truss-demo.scn");
        const std::vector<std::string> open = {"AUTOSUN 1", "DEPLOY 2", "MOTORS 1 1", "SOLPAB 1 1 1",
                                               "SOLPCD 1 1 1", "RAD 1 1"};
        TheWorld().LoadVesselLines(TheWorld().GetVessel("P34"), open);
        TheWorld().LoadVesselLines(TheWorld().GetVessel("P6"), open);
    }
    static const hostsim::Display& Left() { return hostsim::GetDisplay(0); }
};

TEST_F(DemoHeap, FramesAndRedrawsIntoOneDrawingAllocateNothing) {
    hostsim::Drawing d;
    for (int i = 0; i < 10; ++i) {  // the drawing's storage grows to what a redraw needs
        TheWorld().Frame(1.0 / 60.0);
        hostsim::DrawDisplay(Left(), d);
    }
    const std::uint64_t before = CountHeap().allocations;
    for (int i = 0; i < 1000; ++i) TheWorld().Frame(1.0 / 60.0);
    EXPECT_EQ(CountHeap().allocations, before) << "per frame";
    for (int i = 0; i < 1000; ++i) hostsim::DrawDisplay(Left(), d);
    EXPECT_EQ(CountHeap().allocations, before) << "per redraw";
    EXPECT_GT(d.TextLines().size(), 10u);
}

TEST_F(DemoHeap, RedrawsLeaveNothingBehind) {
    for (int i = 0; i < 10; ++i) hostsim::DrawDisplay(Left());
    const std::int64_t before = CountHeap().liveBytes;
    for (int i = 0; i < 10000; ++i) hostsim::DrawDisplay(Left());
    EXPECT_EQ(CountHeap().liveBytes, before);
}

}  // namespace
