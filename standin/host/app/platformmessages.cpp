// SPDX-License-Identifier: BSD-3-Clause
#include "platformmessages.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Qt writes these on every run of a headless or containerised host; none of
// them says anything about the plug-in or the scenario.
const char *const harmlessMessages[] = {
    "QStandardPaths: XDG_RUNTIME_DIR not set",
    "This plugin does not support propagateSizeHints()",
    "This plugin does not support raise()",
};

QtMessageHandler passOn = nullptr;
bool starting = false;
int startExitCode = 1;

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && PlatformMessages::isHarmless(message.toUtf8().constData()))
        return;
    if (type == QtFatalMsg && starting) {
        // Qt's own text suggests reinstalling; the cause is in the warnings
        // before it (for instance "could not connect to display").
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        std::fprintf(
                stderr,
                "qelsimhost: Qt cannot start its platform plug-in%s%s%s (the messages above say "
                "why).\n"
                "qelsimhost: without a display, leave QT_QPA_PLATFORM unset or set it to offscreen,"
                " or run under xvfb-run.\n",
                platform.isEmpty() ? "" : " \"", platform.constData(),
                platform.isEmpty() ? "" : "\"");
        std::fflush(stderr);
        std::_Exit(startExitCode);
    }
    if (passOn)
        passOn(type, context, message);
}

} // namespace

void PlatformMessages::install(int exitCode)
{
    startExitCode = exitCode;
    starting = true;
    passOn = qInstallMessageHandler(handler);
}

void PlatformMessages::started()
{
    starting = false;
}

bool PlatformMessages::isHarmless(const char *message)
{
    for (const char *harmless : harmlessMessages) {
        if (std::strncmp(message, harmless, std::strlen(harmless)) == 0)
            return true;
    }
    return false;
}
