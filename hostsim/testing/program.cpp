// program.cpp - hostsim-test: the hostsim program with the test-only script commands,
// which the script tests run.
#include "hostsim/runner/program.h"
#include "hostsim/testing/holders.h"

namespace hostsim {
namespace testing {

namespace {

/// test-hold CHILD PIDX HOLDER: the child's to-parent point PIDX reports HOLDER as its
/// holder, while nothing moves.
run::Output TestHold(run::Context& ctx, run::Args& args) {
    const Vessel& child = ctx.world.GetVessel(args.Text("child name"));
    long long pi = args.Integer("to-parent point index", 0, run::kMaxIndex);
    const Vessel& holder = ctx.world.GetVessel(args.Text("holder name"));
    args.Done();
    ForceHolder(child, run::PointAt(child, true, pi), &holder);
    return {};
}

const std::vector<run::Command>& TestCommands() {
    static const std::vector<run::Command> table = {
        {"test-hold", "test-hold CHILD PIDX HOLDER", TestHold},
    };
    return table;
}

}  // namespace

}  // namespace testing
}  // namespace hostsim

int main(int argc, char** argv) {
    return hostsim::run::RunProgram(argc, argv, {&hostsim::testing::TestCommands()});
}
