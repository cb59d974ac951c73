// SPDX-License-Identifier: BSD-3-Clause
// A host that unloads the plug-in after it registered its commands: the
// library stays mapped, so the runtime's next command does not jump into
// memory that is gone.

#include "ryx.h"
#include "ryxhost.h"

#include <QApplication>
#include <QLibrary>
#include <QtTest>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using RegisterFunction = void (*)(RyxRegistry *);
using RegisterRyxFunction = int (*)();

// Stands in for the host's registry while the plug-in registers itself. Both calls answer 1 and
// keep nothing, so the test learns what was registered from ryxhost::hasCommand() and not from
// this object.
class SilentRegistry : public RyxRegistry
{
public:
    int addCommandKind(const char *) override { return 1; }
    int addLanguage(const char *) override { return 1; }
};

bool stillMapped()
{
#if defined(_WIN32)
    // A module of the process, looked up by its name without loading it.
    const QString name = QFileInfo(QStringLiteral(QELSIM_PLUGIN_PATH)).fileName();
    // GetModuleHandleW does not raise the module's reference count, so there is nothing to release
    // afterwards. The name is held in a local because utf16() points into that string.
    return GetModuleHandleW(reinterpret_cast<LPCWSTR>(name.utf16())) != nullptr;
#else
    // RTLD_NOLOAD yields a handle only for a library that is already resident, so asking cannot
    // load it. A handle that does come back adds a reference, and dlclose() drops it again;
    // without that the check itself would keep the library mapped.
    void *handle = dlopen(QELSIM_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
#endif
}

} // namespace

class TestUnload : public QObject
{
    Q_OBJECT

private slots:
    void shouldAnswerCommandsAfterTheHostUnloadedIt_data();
    void shouldAnswerCommandsAfterTheHostUnloadedIt();
};

void TestUnload::shouldAnswerCommandsAfterTheHostUnloadedIt_data()
{
    QTest::addColumn<QString>("registration");
    // The text of a row is both the symbol to resolve and the choice of signature to call it with.
    // The second row meets a library that is still mapped from the first.
    QTest::newRow("RegisterLibraryContents") << "RegisterLibraryContents";
    QTest::newRow("qelsimdlgs_register_ryx_function") << "qelsimdlgs_register_ryx_function";
}

void TestUnload::shouldAnswerCommandsAfterTheHostUnloadedIt()
{
    QFETCH(QString, registration);
    QLibrary library(QStringLiteral(QELSIM_PLUGIN_PATH));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    SilentRegistry registry;
    if (registration == QLatin1String("RegisterLibraryContents")) {
        const auto registerContents =
                reinterpret_cast<RegisterFunction>(library.resolve("RegisterLibraryContents"));
        QVERIFY(registerContents);
        registerContents(&registry);
    } else {
        const auto registerRyx = reinterpret_cast<RegisterRyxFunction>(
                library.resolve("qelsimdlgs_register_ryx_function"));
        QVERIFY(registerRyx);
        QCOMPARE(registerRyx(), 1);
    }
    // Checked before the unload, so a command that fails further down was lost by unloading and
    // not by a registration that never happened.
    QVERIFY(ryxhost::hasCommand("zedazo_deSetup_notifyClusterStopped"));

    library.unload();
    QVERIFY(stillMapped());
    // Starts as an integer, so the null found after the call shows that callCommand() really wrote
    // a result.
    RYXValue result = ryxhost::makeInteger(-1);
    QVERIFY(ryxhost::callCommand("zedazo_deSetup_notifyClusterStopped", { ryxhost::makeInteger(0) },
                                 &result));
    QVERIFY(ryxhost::isNull(result));
    QVERIFY(ryxhost::callCommand("zedazo_deAdvancedSetup_call_dialog", { ryxhost::makeInteger(0) },
                                 &result));
    QVERIFY(ryxhost::isNull(result));
}

QTEST_MAIN(TestUnload)
#include "tst_unload.moc"
