// SPDX-License-Identifier: BSD-3-Clause
#include "benchrun.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace BenchRun {

// Expects argv to hold at least the program, as a path, because execv does not search PATH. If
// fork fails, the sample is returned with its default values.
Sample run(const std::vector<const char *> &argv, long long addressSpaceLimit)
{
    Sample sample;
    // Standard error goes to an unnamed file of this process, read back
    // once the child has ended.
    std::FILE *errors = std::tmpfile();
    timespec start{}, end{};
    // Started before fork, so the time covers creating the process, loading the program and its
    // end.
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child < 0) {
        if (errors)
            std::fclose(errors);
        return sample;
    }
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDOUT_FILENO);
        if (errors)
            dup2(fileno(errors), STDERR_FILENO);
        else if (null >= 0)
            dup2(null, STDERR_FILENO);
        // Set in the child, so this process keeps its own limit; the limit survives execv.
        if (addressSpaceLimit > 0) {
            const rlimit limit{ rlim_t(addressSpaceLimit), rlim_t(addressSpaceLimit) };
            setrlimit(RLIMIT_AS, &limit);
        }
        std::vector<char *> args;
        for (const char *arg : argv)
            args.push_back(const_cast<char *>(arg));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails. _exit leaves the stdio buffers copied from the parent
        // unflushed.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    pid_t reaped;
    // A signal can interrupt the wait, which is then repeated. wait4 gives the usage of this one
    // child, not a maximum over earlier runs.
    do
        reaped = wait4(child, &status, 0, &usage);
    while (reaped < 0 && errno == EINTR);
    clock_gettime(CLOCK_MONOTONIC, &end);
    sample.milliseconds =
            double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
    // Linux reports ru_maxrss in KiB: 51200 becomes 52,428,800 bytes.
    sample.peakBytes = double(usage.ru_maxrss) * 1024.0;
    if (reaped == child && WIFEXITED(status))
        sample.exitCode = WEXITSTATUS(status);
    if (reaped == child && WIFSIGNALED(status))
        sample.signal = WTERMSIG(status);
    if (errors) {
        // The child wrote through a shared file offset, which now stands at the end of its output.
        std::rewind(errors);
        char buffer[4096];
        std::size_t read;
        while ((read = std::fread(buffer, 1, sizeof buffer, errors)) > 0)
            sample.errors.append(buffer, qsizetype(read));
        std::fclose(errors);
    }
    return sample;
}

// Sorts its own copy. An even count gives the upper middle value: 4, 1, 3, 2 gives 3. No values
// give 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace BenchRun
