// main.cpp - the hostsim program.
#include "hostsim/runner/program.h"

int main(int argc, char** argv) { return hostsim::run::RunProgram(argc, argv, {}); }
