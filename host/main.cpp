#include "hostapplication.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    HostApplication::chooseHeadlessPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qelsimhost"));
    QApplication::setApplicationVersion(QStringLiteral(QELSIM_VERSION));
    HostApplication host;
    return host.run(app);
}
