// SPDX-License-Identifier: BSD-3-Clause
#ifndef BENCHRUN_H
#define BENCHRUN_H

// Runs a program as the process benchmarks do: its wall time from fork to
// reap and its peak resident memory from the kernel's account of the child.

#include <QByteArray>

#include <vector>

namespace BenchRun {

struct Sample
{
    double milliseconds = 0;
    double peakBytes = 0;
    int exitCode = -1; // -1 when it did not end by itself
    int signal = 0; // the signal that ended it
    QByteArray errors; // what it wrote to standard error
    bool ok() const { return exitCode == 0; }
};

// Standard output goes to /dev/null. With `addressSpaceLimit` above 0 the
// child runs under that limit of its address space (RLIMIT_AS, what prlimit
// --as sets), so that a program that would take more fails to allocate
// instead of taking the machine's memory.
Sample run(const std::vector<const char *> &argv, long long addressSpaceLimit = 0);

double median(std::vector<double> values);

} // namespace BenchRun

#endif // BENCHRUN_H
