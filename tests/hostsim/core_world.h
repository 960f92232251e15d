// core_world.h - a fresh host world over the test data for each test, and vector checks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hostsim/host/world.h"

/// Empties the one world and points it at the test class files and modules.
class CoreWorld : public ::testing::Test {
protected:
    void SetUp() override {
        hostsim::World& w = hostsim::TheWorld();
        w.Clear();
        w.SetFolders({TEST_DATA_DIR, TEST_MODULE_DIR, {}});
        w.PlaceEarth(_V(0, 0, 0));
        w.SetDate(w.Mjd());  // the Sun follows the date
    }
    void TearDown() override { hostsim::TheWorld().Clear(); }
    hostsim::World& world() { return hostsim::TheWorld(); }
};

/// Asserts two vectors agree to within tol on every axis.
inline void ExpectNear(const VECTOR3& a, const VECTOR3& b, double tol, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

/// Asserts that f throws hostsim::Error whose text begins with prefix and contains message.
inline void ExpectError(const std::function<void()>& f, const std::string& prefix, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "no error; expected: " << prefix << "..." << message;
    } catch (const hostsim::Error& e) {
        std::string msg = e.what();
        EXPECT_EQ(msg.rfind(prefix, 0), 0u) << msg;
        EXPECT_NE(msg.find(message), std::string::npos) << msg;
    }
}
