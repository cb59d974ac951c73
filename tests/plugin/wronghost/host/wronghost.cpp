// SPDX-License-Identifier: BSD-3-Clause
// wronghost none|core|gui|widgets PLUGIN: makes no application object, or one
// of the class named, loads PLUGIN, calls its three exports, runs the event
// loop once and prints what it saw; it ends with 0 as long as it keeps running.
#include "ryxregistry.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>

namespace {
class Registry final : public RyxRegistry
{
public:
    int addCommandKind(const char *) override { return 1; }
    int addLanguage(const char *) override
    {
        ++announced;
        return 1;
    }
    int announced = 0;
};
} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const char *mode = argv[1];
    std::unique_ptr<QCoreApplication> app;
    int appArgc = 1;
    if (std::strcmp(mode, "core") == 0)
        app = std::make_unique<QCoreApplication>(appArgc, argv);
    else if (std::strcmp(mode, "gui") == 0)
        app = std::make_unique<QGuiApplication>(appArgc, argv);
    else if (std::strcmp(mode, "widgets") == 0)
        app = std::make_unique<QApplication>(appArgc, argv);

    void *library = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "wronghost: %s\n", dlerror());
        return 3;
    }
    using Version = int (*)();
    using Register = void (*)(RyxRegistry *);
    using RegisterCommands = int (*)();
    const auto version = reinterpret_cast<Version>(dlsym(library, "GetLibraryVersion"));
    const auto registerContents =
            reinterpret_cast<Register>(dlsym(library, "RegisterLibraryContents"));
    const auto registerCommands =
            reinterpret_cast<RegisterCommands>(dlsym(library, "qelsimdlgs_register_ryx_function"));
    if (!version || !registerContents || !registerCommands)
        return 3;

    Registry registry;
    const int libraryVersion = version();
    registerContents(&registry);
    registerContents(&registry);
    const int registered = registerCommands();
    if (app) {
        QTimer::singleShot(0, app.get(), &QCoreApplication::quit);
        app->exec();
    }
    std::printf("version=%d announced=%d registered=%d running\n", libraryVersion,
                registry.announced, registered != 0);
    return 0;
}
