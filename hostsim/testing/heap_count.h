// heap_count.h - a count of the program's heap use through operator new and delete
// (every form), for the tests and benchmarks that hold allocations to account. A
// program that links heap_count.cpp replaces the global operators, so what plug-ins
// and the host library allocate is counted too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hostsim {
namespace testing {

/// The program's heap use so far.
struct HeapCount {
    std::uint64_t allocations = 0;  ///< operator new calls
    std::int64_t liveBytes = 0;     ///< bytes allocated and not yet freed (usable sizes)
};

/// The count now.
HeapCount CountHeap();

}  // namespace testing
}  // namespace hostsim
