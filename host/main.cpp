#include "hostapplication.h"

#include <QApplication>

#include <cstring>
#include <vector>

int main(int argc, char *argv[])
{
    HostApplication::chooseHeadlessPlatform();
    // Qt takes "-plugin" and "--plugin" for plug-ins of its own and removes
    // them from the command line; the host's option is kept from Qt.
    const QStringList arguments = HostApplication::argumentsOf(argc, argv);
    std::vector<char *> qtArgv;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && (std::strcmp(argv[i], "--plugin") == 0 || std::strcmp(argv[i], "-plugin") == 0)) {
            ++i;
            continue;
        }
        qtArgv.push_back(argv[i]);
    }
    int qtArgc = int(qtArgv.size());
    qtArgv.push_back(nullptr);
    QApplication app(qtArgc, qtArgv.data());
    QApplication::setApplicationName(QStringLiteral("qelsimhost"));
    QApplication::setApplicationVersion(QStringLiteral(QELSIM_VERSION));
    HostApplication host;
    return host.run(app, arguments);
}
