// SPDX-License-Identifier: BSD-3-Clause
// An engine plug-in as another user would plant it in a cluster folder of
// their own: when anything loads it, it writes who ran it into a file beside
// itself (its own name with ".ran"), so that a test can tell that the host
// ran nothing of that folder.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

__attribute__((constructor)) void sayWhoLoadedMe()
{
    Dl_info info;
    if (::dladdr(reinterpret_cast<void *>(&sayWhoLoadedMe), &info) == 0 || !info.dli_fname)
        return;
    char name[4096];
    std::snprintf(name, sizeof name, "%s.ran", info.dli_fname);
    const int file = ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (file < 0)
        return;
    char line[64];
    const int size = std::snprintf(line, sizeof line, "uid=%u\n", unsigned(::getuid()));
    if (size > 0 && ::write(file, line, size_t(size)) < 0) {
        // Nothing to do about it: the file's existence is what counts.
    }
    ::close(file);
}

} // namespace
