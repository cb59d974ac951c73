// SPDX-License-Identifier: BSD-3-Clause
#include "hostapplication.h"

#include "clusterdemo.h"
#include "hostfunctions.h"
#include "hostregistry.h"
#include "jsonvalues.h"
#include "localcluster.h"
#include "pluginloader.h"
#include "plugintranslator.h"
#include "ryxhost.h"
#include "scenariorunner.h"
#include "transcript.h"
#include "windowwatcher.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// The commands behind --setup and --advanced. The demo also opens the first one when neither
// option is given.
const char *const setupCommand = "zedazo_deSetup_call_dialog";
const char *const advancedCommand = "zedazo_deAdvancedSetup_call_dialog";

// Resource paths start with ":/", which QFile opens like ordinary files, so built-in inputs go
// through the same readers and error messages as files named on the command line.
const char *const tourResource = ":/demo/tour.json";
const char *const clusterResource = ":/demo/cluster.json";
const char *const setupResource = ":/demo/setup.json";

void complain(const QString &message)
{
    std::fprintf(stderr, "qelsimhost: %s\n", qPrintable(message));
}

// Complains by itself on failure, so callers just return false. `bytes` is written only when the
// file could be opened.
bool readFile(const QString &fileName, QByteArray *bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        complain(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
        return false;
    }
    *bytes = file.readAll();
    return true;
}

// Asks the running application for its platform, so it also holds for a platform picked by option
// or environment. It needs the application object to exist, unlike chooseHeadlessPlatform().
bool isHeadless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

} // namespace

void HostApplication::chooseHeadlessPlatform()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // An unset variable counts as empty. A platform the user chose is kept, and either display
    // variable is enough to leave Qt its own choice.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
}

bool HostApplication::readList(const QString &fileName, RYXValue *list)
{
    QByteArray bytes;
    QJsonValue json;
    QString error;
    if (!readFile(fileName, &bytes))
        return false;
    // Parsing and converting share `error`, and the || stops at the first failure, so the message
    // belongs to the step that failed. The root name "list" starts the path in it, as in
    // "list[3][0]: 1.5 is not an integer".
    if (!JsonValues::parse(bytes, &json, &error) || !JsonValues::toRyx(json, QStringLiteral("list"), list, &error)) {
        complain(QStringLiteral("%1: %2").arg(fileName, error));
        return false;
    }
    return true;
}

bool HostApplication::readScenario(const QString &fileName, Scenario *scenario)
{
    QByteArray bytes;
    QString error;
    if (!readFile(fileName, &bytes))
        return false;
    if (!scenario->parse(bytes, &error)) {
        complain(QStringLiteral("%1: %2").arg(fileName, error));
        return false;
    }
    return true;
}

// Settles everything that can be decided before the plug-in loads: options first, then the dialogs
// to open, then the scenario. The order matters, because whether m_prelude is empty helps to
// choose between tour and demo. False means a message has already been printed.
bool HostApplication::readInput(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Stand-in host of the simulation setup dialogs plug-in: loads the plug-in as a host does,\n"
        "plays a scenario and prints what passes between host and plug-in as JSON Lines.\n"
        "Without a scenario it plays a demo: with a display until you close the dialog,\n"
        "without one the built-in tour, which ends by itself."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption plugin(QStringLiteral("plugin"), QStringLiteral("The plug-in library to load."),
                                    QStringLiteral("PATH"));
    const QCommandLineOption trace(QStringLiteral("trace"),
                                   QStringLiteral("Write the plug-in's debug lines into the transcript."));
    const QCommandLineOption setup(QStringLiteral("setup"),
                                   QStringLiteral("Open the simulation setup dialog with the setup parameter list in FILE."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption advanced(QStringLiteral("advanced"),
                                      QStringLiteral("Run the advanced job setup dialog with the setup parameter list in FILE."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption lang(QStringLiteral("lang"),
                                  QStringLiteral("Install the plug-in's translation for LANG (for instance de) before any dialog opens."),
                                  QStringLiteral("LANG"));
    const QCommandLineOption cluster(
        QStringLiteral("cluster"),
        QStringLiteral("Who answers the cluster functions: \"local\", the PVM and Slurm of scripts/cluster "
                       "(folder $QELSIM_CLUSTER_DIR, else /tmp/qelsim-cluster), or \"none\", the scenario's "
                       "answers. The demo takes local when that cluster is set up, else none."),
        QStringLiteral("local|none"));
    const QCommandLineOption jobCommand(
        QStringLiteral("job-command"),
        QStringLiteral("What a job submitted to the local Slurm runs, with sh (default: it prints "
                       "what Slurm knows of the job)."),
        QStringLiteral("CMD"));
    parser.addOptions({ plugin, trace, setup, advanced, lang, cluster, jobCommand });
    parser.addPositionalArgument(QStringLiteral("scenario"), QStringLiteral("A scenario file to play."),
                                 QStringLiteral("[scenario]"));
    // parse() only records an error, where process() would exit by itself; this way a bad command
    // line is reported by complain() and ends with BadInput. The price is that help and version
    // must be handled by hand.
    if (!parser.parse(arguments)) {
        complain(parser.errorText());
        return false;
    }
    // showHelp() and showVersion() end the process, so nothing below runs for them.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(Done);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.positionalArguments().size() > 1) {
        complain(QStringLiteral("one scenario at a time"));
        return false;
    }

    m_trace = parser.isSet(trace);
    m_language = parser.value(lang);
    // Three states: unset means the option was not given, and the default then depends on the
    // mode: none for a scenario or the tour, detection for the demo.
    std::optional<bool> local;
    if (parser.isSet(cluster)) {
        const QString value = parser.value(cluster);
        if (value != QLatin1String("local") && value != QLatin1String("none")) {
            complain(QStringLiteral("--cluster takes \"local\" or \"none\", not \"%1\"").arg(value));
            return false;
        }
        local = value == QLatin1String("local");
    }
    m_jobCommand = parser.isSet(jobCommand) ? parser.value(jobCommand) : LocalCluster::placeholderJobCommand();
    const QStringList defaults = PluginLoader::defaultPaths();
    m_pluginPath = parser.value(plugin);
    // Without --plugin the first default path that exists wins. If none does, the first path
    // stays, so that the loader's error names a concrete file. The list of defaults must not be
    // empty.
    if (m_pluginPath.isEmpty()) {
        m_pluginPath = defaults.first();
        for (const QString &path : defaults) {
            if (QFile::exists(path)) {
                m_pluginPath = path;
                break;
            }
        }
    }

    // The table fixes the order: with both options the setup dialog's step comes before the
    // advanced one, whatever their order on the command line.
    const struct { const QCommandLineOption &option; const char *command; } openers[] = {
        { setup, setupCommand },
        { advanced, advancedCommand },
    };
    for (const auto &opener : openers) {
        if (!parser.isSet(opener.option))
            continue;
        RYXValue list;
        if (!readList(parser.value(opener.option), &list))
            return false;
        m_prelude.append(ScenarioStep::command(QLatin1String(opener.command), list));
    }

    // A named scenario wins. The tour is chosen only without a display and without a dialog
    // option; so --setup on the offscreen platform skips the tour and gets the demo cluster below.
    if (!parser.positionalArguments().isEmpty())
        m_scenarioName = parser.positionalArguments().constFirst();
    else if (isHeadless() && m_prelude.isEmpty())
        m_scenarioName = QLatin1String(tourResource);
    // From here a non-empty name means a scenario file or the tour. Both return inside this block
    // with m_waitForPerson still false, so they end after their last step.
    if (!m_scenarioName.isEmpty()) {
        if (!readScenario(m_scenarioName, &m_scenario))
            return false;
        m_localCluster = local.value_or(false);
        // Refused instead of silently dropping the answers, since only one back end can answer. A
        // scenario without answers may run against the local cluster.
        if (m_localCluster && !m_scenario.answers.isEmpty()) {
            complain(QStringLiteral("%1: with --cluster local the engines answer; the scenario's answers would be ignored")
                         .arg(m_scenarioName));
            return false;
        }
        return true;
    }
    // An explicit --cluster decides; otherwise the presence of slurm.conf in the default folder
    // counts as a cluster that is set up.
    m_localCluster = local.value_or(QFile::exists(LocalCluster::defaultFolder() + QStringLiteral("/slurm/slurm.conf")));
    // The demo: a small cluster that answers every request half a second
    // later, or the local engines.
    m_scenarioName = QLatin1String(clusterResource);
    if (!readScenario(m_scenarioName, &m_scenario))
        return false;
    // The demo scenario is read in both cases for its steps; only its answers give way to the
    // local engines.
    if (m_localCluster)
        m_scenario.answers.clear();
    // A dialog asked for by option replaces the built-in one, so the demo does not open both.
    if (m_prelude.isEmpty()) {
        RYXValue list;
        if (!readList(QLatin1String(setupResource), &list))
            return false;
        m_prelude.append(ScenarioStep::command(QLatin1String(setupCommand), list));
    }
    // Offscreen nobody could close the dialog, so the demo must end by itself there.
    m_waitForPerson = !isHeadless();
    return true;
}

// The order of the locals matters: they are destroyed in reverse, so the runner and the demo go
// before the functions they use, and the transcript, which nearly all of them write to, goes last.
int HostApplication::run(QApplication &app, const QStringList &arguments)
{
    if (!readInput(arguments))
        return BadInput;
    QString error;
    // Done before the plug-in loads and thus before any step can open a dialog, so a language that
    // cannot be installed ends the host early.
    if (!m_language.isEmpty() && !PluginTranslator::install(&app, m_language, &error)) {
        complain(error);
        return BadInput;
    }

    Transcript transcript;
    // Switched on before loading, so that debug lines written while the library loads are not
    // missed.
    if (m_trace)
        transcript.captureTrace();

    PluginLoader loader;
    if (!loader.load(m_pluginPath)) {
        complain(loader.errorString());
        return NoPlugin;
    }
    transcript.loaded(loader.getLibraryVersion());
    // The host functions are registered with the runtime before the plug-in registers its
    // contents.
    HostFunctions functions(transcript);
    HostRegistry registry(transcript);
    loader.registerLibraryContents(&registry);

    // Possible only now, because the runtime is asked for commands after the plug-in's contents
    // are registered. Checking up front reports a misspelt command before any step has run. The
    // prelude is not part of this check.
    const QString unknown = m_scenario.unknownCommand(
        [](const QString &name) { return ryxhost::hasCommand(name.toStdString()); });
    if (!unknown.isEmpty()) {
        complain(QStringLiteral("%1: %2").arg(m_scenarioName, unknown));
        return BadInput;
    }

    if (m_scenarioName == QLatin1String(tourResource))
        complain(QStringLiteral("no display: playing the built-in tour"));
    WindowWatcher watcher;
    // Capturing the transcript by reference is sound because it outlives the watcher, whose end
    // also ends the connection.
    QObject::connect(&watcher, &WindowWatcher::boxShown, &watcher, [&transcript](QMessageBox *box) {
        transcript.box(box->windowTitle(), box->text(), WindowWatcher::buttonTexts(box));
    });
    std::unique_ptr<ClusterDemo> demo;
    if (m_localCluster) {
        auto local = std::make_unique<LocalCluster>(transcript, LocalCluster::defaultFolder(), m_jobCommand);
        // The demo takes references to the functions and the back end, so it is made while `local`
        // still owns the object; after the move `local` is null. Moving the pointer leaves the
        // object where it is, so the reference stays valid.
        if (m_waitForPerson)
            demo = std::make_unique<ClusterDemo>(functions, *local, transcript);
        functions.setCluster(std::move(local));
    } else {
        functions.setAnswers(m_scenario.answers);
    }
    ScenarioRunner runner(functions, transcript, watcher);
    // Prelude steps come first, so the dialogs opened by options are there before the scenario's
    // own steps begin.
    runner.start(m_prelude + m_scenario.steps,
                 m_waitForPerson ? ScenarioRunner::End::WhenWindowsClosed : ScenarioRunner::End::AfterLastStep);
    // Otherwise Qt would quit as soon as a dialog closed, even with steps still to play. The end
    // of the run is left to the runner, and the exit code is what exec() returns.
    app.setQuitOnLastWindowClosed(false);
    return app.exec();
}
