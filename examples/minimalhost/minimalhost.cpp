// SPDX-License-Identifier: BSD-3-Clause
// A small host: the application, the plug-in loaded and registered, one host
// function answered (the save callback), and the advanced job setup dialog
// opened with a settings list, as the host's scripts would open it. With
// --accept the host presses OK itself once the dialog is up, so that it runs
// without a person.
#include "listryxvalue.h"
#include "ryxhost.h"
#include "ryxregistry.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLibrary>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <string>

namespace {

// The host's registry: the plug-in announces its command kind and language.
class Registry final : public RyxRegistry
{
public:
    int addCommandKind(const char *kind) override
    {
        std::printf("kind %s\n", kind);
        return 1;
    }
    int addLanguage(const char *language) override
    {
        std::printf("language %s\n", language);
        return 1;
    }
};

ListRYXValue texts(std::initializer_list<const char *> entries)
{
    ListRYXValue list;
    for (const char *entry : entries)
        list.add_string(entry);
    return list;
}

// The settings list: simulation mode, process mode, the remote computer's
// settings, the distributed cluster's, the job's.
ListRYXValue settings()
{
    ListRYXValue processMode;
    processMode.add_int(3);
    ListRYXValue remote;
    remote.add_string("/home/anna/qel_tmp/local");
    remote.add_string("/scratch/anna/qel_remote");
    remote.add_string("node01");
    remote.add_value(texts({ "node01", "node02" }));
    ListRYXValue distributed;
    distributed.add_int(0);
    for (const char *text : { "/home/anna/netlists", "/cluster/anna/sim", "anna" })
        distributed.add_string(text);
    distributed.add_int(0);
    distributed.add_string("");
    distributed.add_int(2);
    distributed.add_string("submit01");
    distributed.add_string("long");
    distributed.add_value(texts({ "short", "long" }));
    distributed.add_int(0);
    distributed.add_string("");
    ListRYXValue job;
    job.add_string("tran_sweep");
    job.add_int(2);
    job.add_string("23:30");
    job.add_string("");
    job.add_int(1);
    job.add_string("");
    job.add_int(0);
    job.add_string("");
    ListRYXValue list;
    list.add_int(3);
    list.add_value(processMode);
    list.add_value(remote);
    list.add_value(distributed);
    list.add_value(job);
    return list;
}

// A value as the host's scripts would print it.
std::string shown(const RYXValue &value)
{
    int number = 0;
    std::string bytes;
    ListRYXValue list;
    if (ryxhost::toInteger(value, &number))
        return std::to_string(number);
    if (ryxhost::toBytes(value, &bytes))
        return '"' + bytes + '"';
    if (!ryxhost::toList(value, &list))
        return "null";
    std::string text = "[";
    for (int i = 0; i < list.get_length(); ++i)
        text += (i ? ", " : "") + shown(list.get_nth(i));
    return text + "]";
}

} // namespace

int main(int argc, char *argv[])
{
    // 1. The application, before the plug-in registers: the dialogs are widgets.
    QApplication app(argc, argv);
    const bool accept = app.arguments().contains(QStringLiteral("--accept"));

    // 2. The plug-in's catalogue for the user's language, before any dialog.
    QTranslator translator;
    if (translator.load(QLocale(), QStringLiteral("qelsimdlgs33"), QStringLiteral("_"),
                        QStringLiteral(TRANSLATIONS_DIR)))
        QCoreApplication::installTranslator(&translator);

    // 3. The host function the dialogs call on OK: the edited settings.
    ryxhost::setFunction(
            "zedazoDeSetup_save_from_dialog_cb", [](const std::vector<RYXValue> &args) {
                std::printf("saved %s\n", args.empty() ? "nothing" : shown(args[0]).c_str());
                return RYXValue();
            });

    // 4. The plug-in, loaded after the runtime (linked into this program),
    //    and its three exports.
    QLibrary plugin(QStringLiteral(PLUGIN_FILE));
    if (!plugin.load()) {
        std::fprintf(stderr, "minimalhost: %s\n", qPrintable(plugin.errorString()));
        return 3;
    }
    const auto version = reinterpret_cast<int (*)()>(plugin.resolve("GetLibraryVersion"));
    const auto registerContents =
            reinterpret_cast<void (*)(RyxRegistry *)>(plugin.resolve("RegisterLibraryContents"));
    if (!version || !registerContents) {
        std::fprintf(stderr, "minimalhost: %s lacks its exports\n", PLUGIN_FILE);
        return 3;
    }
    std::printf("plug-in version %d\n", version());
    Registry registry;
    registerContents(&registry);
    if (!ryxhost::hasCommand("zedazo_deAdvancedSetup_call_dialog")) {
        std::fprintf(stderr, "minimalhost: the plug-in registered no commands\n");
        return 3;
    }

    // 5. Once the dialog runs, OK is pressed for the person (with --accept).
    if (accept) {
        QTimer::singleShot(0, &app, [] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            auto *buttons = dialog ? dialog->findChild<QDialogButtonBox *>() : nullptr;
            if (buttons) {
                std::printf("dialog \"%s\" open, pressing OK\n", qPrintable(dialog->windowTitle()));
                buttons->button(QDialogButtonBox::Ok)->click();
            }
        });
    }

    // 6. What a script does: the advanced job setup dialog, modal, with the
    //    settings list; its value is 1 when the person accepted.
    RYXValue result;
    if (!ryxhost::callCommand("zedazo_deAdvancedSetup_call_dialog", { settings() }, &result))
        return 1;
    std::printf("dialog returned %s\n", shown(result).c_str());
    return 0;
}
