// SPDX-License-Identifier: BSD-3-Clause
#include "hostapplication.h"
#include "platformmessages.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

namespace {

std::terminate_handler otherwise = nullptr;

// Memory can run out in any step of the host, not only while a file is read
// (which says so itself): the host ends with exit 2 and a message, as for any
// other input it cannot take, instead of an abort. Nothing is unwound or
// allocated on the way: the transcript written so far is flushed, and the
// process ends.
[[noreturn]] void endOnOutOfMemory()
{
    bool outOfMemory = false;
    try {
        if (const std::exception_ptr thrown = std::current_exception())
            std::rethrow_exception(thrown);
    } catch (const std::bad_alloc &) {
        outOfMemory = true;
    } catch (...) {
    }
    if (!outOfMemory && otherwise)
        otherwise();
    if (!outOfMemory)
        std::abort();
    std::fflush(stdout);
    std::fputs("qelsimhost: not enough memory to go on\n", stderr);
    std::_Exit(2);
}

} // namespace

int main(int argc, char *argv[])
{
    otherwise = std::set_terminate(endOnOutOfMemory);
    PlatformMessages::install(HostApplication::NoPlatform);
    HostApplication::chooseHeadlessPlatform();
    // Qt reads "-plugin" and "--plugin" as plug-ins of its own and removes
    // them from the command line: the host's option is taken out first and
    // handed on beside the arguments Qt leaves.
    QStringList pluginOption;
    std::vector<char *> qtArgv;
    for (int i = 0; i < argc; ++i) {
        if (i > 0
            && (std::strcmp(argv[i], "--plugin") == 0 || std::strcmp(argv[i], "-plugin") == 0)) {
            pluginOption << QStringLiteral("--plugin");
            if (i + 1 < argc)
                pluginOption << QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        qtArgv.push_back(argv[i]);
    }
    int qtArgc = int(qtArgv.size());
    qtArgv.push_back(nullptr);
    QApplication app(qtArgc, qtArgv.data());
    PlatformMessages::started();
    QApplication::setApplicationName(QStringLiteral("qelsimhost"));
    QApplication::setApplicationVersion(QStringLiteral(QELSIM_VERSION));
    HostApplication host;
    return host.run(app, QApplication::arguments() + pluginOption);
}
