// SPDX-License-Identifier: BSD-3-Clause
#include "hostapplication.h"
#include "platformmessages.h"

#include <QApplication>

#include <cstring>
#include <vector>

int main(int argc, char *argv[])
{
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
