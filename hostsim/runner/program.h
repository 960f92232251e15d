// program.h - the hostsim program as a function: its options, the world's set-up and one
// script run, for the program and its test build.
#pragma once

#include <vector>

#include "hostsim/runner/script.h"

namespace hostsim {
namespace run {

/// Runs the program with its command line; extraCommands are command tables beyond the
/// program's own. Returns the exit status (see docs/hostsim.md).
int RunProgram(int argc, char** argv, std::vector<const std::vector<Command>*> extraCommands);

}  // namespace run
}  // namespace hostsim
