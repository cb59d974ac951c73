// SPDX-License-Identifier: BSD-3-Clause
#include "hostapplication.h"

#include "cannedcluster.h"
#include "clusterdemo.h"
#include "hostbridge.h"
#include "hostfunctionnames.h"
#include "hostregistry.h"
#include "inputfile.h"
#include "jsonreader.h"
#include "jsonvalues.h"
#include "localcluster.h"
#include "pluginloader.h"
#include "plugintranslator.h"
#include "scenariorunner.h"
#include "signalending.h"
#include "transcript.h"
#include "windowwatcher.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <functional>
#include <new>

namespace {

// Paths starting with ":/" are Qt resources built into the program, and they go through the same
// readers as the user's files. choosePlay takes the first when there is no display, no scenario
// and no opening list; otherwise a run without a scenario plays the second, with the third as the
// dialog's settings unless a list was given. The tour's path also serves as its mark: later code
// compares m_scenarioName with it.
const char *const tourResource = ":/demo/tour.json";
const char *const clusterResource = ":/demo/cluster.json";
const char *const setupResource = ":/demo/setup.json";
const char *const transcriptFileName = "transcript.jsonl";

// Messages go to standard error because standard output carries the transcript when there is no
// output folder.
void complain(const QString &message)
{
    // The message is an argument, not the format, so a percent sign in a file name prints as it
    // is.
    std::fprintf(stderr, "qelsimhost: %s\n", qPrintable(message));
}

// Reads one input file and converts what it holds. A file within the size
// limit may still hold more than memory does once converted: that is bad
// input too, and ends with a message rather than an abort.
bool readInputFile(const QString &fileName,
                   const std::function<bool(const QByteArray &, QString *)> &convert)
{
    QString error;
    try {
        // Declared inside the try, so that unwinding frees the bytes before the message below
        // needs memory of its own.
        QByteArray bytes;
        if (InputFile::read(fileName, &bytes, &error) && convert(bytes, &error))
            return true;
    } catch (const std::bad_alloc &) {
        error = QStringLiteral("not enough memory to read it");
    }
    // Both placeholders are filled in one call, so a "%2" within the file name is not taken for
    // the second one. The error comes from whichever stage failed, since convert does not run
    // after a failed read.
    complain(QStringLiteral("%1: %2").arg(fileName, error));
    return false;
}

// Asks for the platform Qt really runs on, so a platform chosen by the user counts too. Qt knows
// it only once the application object exists.
bool isHeadless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

} // namespace

// Has to run before the QApplication is constructed, because Qt picks its platform plug-in there.
void HostApplication::chooseHeadlessPlatform()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Set but empty counts as not set: DISPLAY="" still means no display. A platform the user
    // named wins. macOS is left out above because its windows need neither of the display
    // variables.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
}

bool HostApplication::readList(const QString &fileName, QVariant *list)
{
    return readInputFile(fileName, [list](const QByteArray &bytes, QString *error) {
        QCborValue json;
        return JsonReader::parse(bytes, &json, error)
                && JsonValues::toValue(json, QStringLiteral("list"), list, error);
    });
}

// The scenario is filled in place. On false the callers end the run, so whatever a failed parse
// left there is never played.
bool HostApplication::readScenario(const QString &fileName, Scenario *scenario)
{
    return readInputFile(fileName, [scenario](const QByteArray &bytes, QString *error) {
        return scenario->parse(bytes, error);
    });
}

// Checks the form of the command line only; the files it names are read in choosePlay. Bad input
// gives nullopt after a message, while help and version end the process in here.
std::optional<HostApplication::Options> HostApplication::parseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Stand-in host of the simulation setup dialogs plug-in: loads the plug-in as a host "
            "does,\n"
            "plays a scenario and prints what passes between host and plug-in as JSON Lines.\n"
            "Without a scenario it plays a demo: with a display until you close the dialog,\n"
            "without one the built-in tour, which ends by itself and writes its screenshots and\n"
            "transcript into a new folder it names (or the one --output names)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption plugin(QStringLiteral("plugin"),
                                    QStringLiteral("The plug-in library to load."),
                                    QStringLiteral("PATH"));
    const QCommandLineOption trace(
            QStringLiteral("trace"),
            QStringLiteral("Write the plug-in's debug lines into the transcript."));
    const QCommandLineOption setup(
            QStringLiteral("setup"),
            QStringLiteral("Open the simulation setup dialog with the settings list in FILE."),
            QStringLiteral("FILE"));
    const QCommandLineOption advanced(
            QStringLiteral("advanced"),
            QStringLiteral("Run the advanced job setup dialog with the settings list in FILE."),
            QStringLiteral("FILE"));
    const QCommandLineOption lang(QStringLiteral("lang"),
                                  QStringLiteral("Install the plug-in's translation for LANG (for "
                                                 "instance de) before any dialog opens."),
                                  QStringLiteral("LANG"));
    const QCommandLineOption cluster(
            QStringLiteral("cluster"),
            QStringLiteral("Who answers the cluster functions: \"local\", the PVM and Slurm of "
                           "the source tree's scripts/cluster "
                           "(folder $QELSIM_CLUSTER_DIR, else /run/qelsim-cluster), or \"none\", "
                           "the scenario's "
                           "answers. The demo takes local when that cluster is set up, else none."),
            QStringLiteral("local|none"));
    const QCommandLineOption jobCommand(
            QStringLiteral("job-command"),
            QStringLiteral(
                    "What a job submitted to the local Slurm runs, with sh (default: it prints "
                    "what Slurm knows of the job)."),
            QStringLiteral("CMD"));
    const QCommandLineOption output(
            QStringLiteral("output"),
            QStringLiteral("Write the screenshots (those the scenario names with a relative path) "
                           "and the transcript (transcript.jsonl) into the folder DIR, made if "
                           "need be, instead of the current folder and standard output."),
            QStringLiteral("DIR"));
    parser.addOptions({ plugin, trace, setup, advanced, lang, cluster, jobCommand, output });
    parser.addPositionalArgument(QStringLiteral("scenario"),
                                 QStringLiteral("A scenario file to play."),
                                 QStringLiteral("[scenario]"));
    // parse() reports an error and returns, where process() would end the program itself; run can
    // thus return BadInput. The price is that the help and version options must be handled by hand
    // below.
    if (!parser.parse(arguments)) {
        complain(parser.errorText());
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(Done);
    // Qt's own help, with its options too; the parser prints it and ends
    // the program the way it does for any application.
    if (parser.isSet(QStringLiteral("help-all")))
        parser.process(arguments);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.positionalArguments().size() > 1) {
        complain(QStringLiteral("one scenario at a time"));
        return std::nullopt;
    }

    Options options;
    options.trace = parser.isSet(trace);
    // value() gives an empty string for an option that was not given, and choosePlay and run read
    // an empty language or plug-in path that way.
    options.language = parser.value(lang);
    options.pluginPath = parser.value(plugin);
    options.outputFolder = parser.value(output);
    // An empty value looks the same as a missing option, so isSet has to tell them apart;
    // otherwise "--output=" would pass for no folder named.
    if (parser.isSet(output) && options.outputFolder.isEmpty()) {
        complain(QStringLiteral("--output takes a folder"));
        return std::nullopt;
    }
    if (parser.isSet(cluster)) {
        const QString value = parser.value(cluster);
        if (value != QLatin1String("local") && value != QLatin1String("none")) {
            complain(
                    QStringLiteral("--cluster takes \"local\" or \"none\", not \"%1\"").arg(value));
            return std::nullopt;
        }
        // Stays unset without the option, which is a third state: choosePlay then picks a default
        // that differs between a scenario and the demo.
        options.localCluster = value == QLatin1String("local");
    }
    // isSet decides, not the text, so an empty command given on purpose is passed on.
    options.jobCommand = parser.isSet(jobCommand) ? parser.value(jobCommand)
                                                  : LocalCluster::placeholderJobCommand();
    const struct
    {
        const QCommandLineOption &option;
        QLatin1String command;
    } openers[] = {
        { setup, PluginCommandNames::setupDialog },
        { advanced, PluginCommandNames::advancedDialog },
    };
    // The dialogs open in the order of this table, not of the command line. Of a repeated option
    // the last value counts: "--setup a --setup b" opens b alone.
    for (const auto &opener : openers) {
        if (parser.isSet(opener.option))
            options.openers.append({ opener.command, parser.value(opener.option) });
    }
    if (!parser.positionalArguments().isEmpty())
        options.scenarioFile = parser.positionalArguments().constFirst();
    return options;
}

// Settles what is played, by whom it is answered and where the output goes, before the plug-in is
// loaded. The opening lists come first because their presence helps decide between tour and demo.
// On false the message has been printed. Steps are appended to m_prelude, so a second call would
// add them again.
bool HostApplication::choosePlay(const Options &options)
{
    m_trace = options.trace;
    m_language = options.language;
    m_pluginPath = options.pluginPath;
    m_jobCommand = options.jobCommand;
    if (m_pluginPath.isEmpty()) {
        const QStringList defaults = PluginLoader::defaultPaths();
        // When none of the paths exists the first one stays, so the loader still gets a path to
        // fail on. The list must not be empty.
        m_pluginPath = defaults.first();
        for (const QString &path : defaults) {
            if (QFile::exists(path)) {
                m_pluginPath = path;
                break;
            }
        }
    }

    for (const auto &opener : options.openers) {
        QVariant list;
        if (!readList(opener.second, &list))
            return false;
        m_prelude.append(ScenarioStep::command(opener.first, list));
    }

    m_scenarioName = options.scenarioFile;
    // An opening list rules out the tour. With "--setup x.json" and no display the name stays
    // empty, so the demo below plays x.json with its own cluster, and ends after the last step
    // because nobody is there to close a window.
    if (m_scenarioName.isEmpty() && isHeadless() && m_prelude.isEmpty())
        m_scenarioName = QLatin1String(tourResource);
    if (!m_scenarioName.isEmpty()) {
        if (!readScenario(m_scenarioName, &m_scenario))
            return false;
        // A local cluster that happens to be set up does not take over a scenario; only an
        // explicit "--cluster local" does.
        m_localCluster = options.localCluster.value_or(false);
        if (m_localCluster && !m_scenario.answers.isEmpty()) {
            complain(QStringLiteral("%1: with --cluster local the engines answer; the scenario's "
                                    "answers would be ignored")
                             .arg(m_scenarioName));
            return false;
        }
        return chooseOutputFolder(options.outputFolder);
    }
    // The demo: a small cluster that answers every request half a second
    // later, or the local engines.
    m_localCluster = options.localCluster.value_or(
            QFile::exists(LocalCluster::defaultFolder() + QStringLiteral("/slurm/slurm.conf")));
    m_scenarioName = QLatin1String(clusterResource);
    if (!readScenario(m_scenarioName, &m_scenario))
        return false;
    // The clash that is an error for a scenario above is settled here in favour of the engines:
    // the demo keeps its steps and loses its answers.
    if (m_localCluster)
        m_scenario.answers.clear();
    if (m_prelude.isEmpty()) {
        QVariant list;
        if (!readList(QLatin1String(setupResource), &list))
            return false;
        m_prelude.append(ScenarioStep::command(PluginCommandNames::setupDialog, list));
    }
    // Only the demo waits for a person. A scenario ends after its last step even on a display.
    m_waitForPerson = !isHeadless();
    return chooseOutputFolder(options.outputFolder);
}

// Needs m_scenarioName and the scenario's steps in place, since it tests the one and rewrites the
// other. An m_outputFolder left empty sends the transcript to standard output.
bool HostApplication::chooseOutputFolder(const QString &named)
{
    if (named.isEmpty() && m_scenarioName != QLatin1String(tourResource))
        return true;
    if (named.isEmpty()) {
        // Private to this user (QTemporaryDir makes it 0700 under a name of
        // its own choosing), and kept: the person looks at it afterwards.
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/qelsimhost-tour-XXXXXX"));
        if (!folder.isValid()) {
            complain(QStringLiteral("cannot make a folder for the tour: %1")
                             .arg(folder.errorString()));
            return false;
        }
        // Otherwise the destructor would delete the folder at the end of this block, before
        // anything is written into it.
        folder.setAutoRemove(false);
        m_outputFolder = folder.path();
        // Lets run remove the folder after a run that never played; a folder the user named is not
        // removed.
        m_madeOutputFolder = true;
    } else {
        // mkpath also succeeds when the folder is already there, so an existing one is reused.
        if (!QDir().mkpath(named)) {
            complain(QStringLiteral("%1: cannot make the folder").arg(named));
            return false;
        }
        m_outputFolder = QDir(named).absolutePath();
    }
    const QDir folder(m_outputFolder);
    // filePath leaves absolute paths alone: in /tmp/out, "a.png" becomes "/tmp/out/a.png", while
    // "/x/a.png" stays.
    for (ScenarioStep &step : m_scenario.steps) {
        if (step.action == ScenarioStep::Action::Screenshot)
            step.target = folder.filePath(step.target);
    }
    return true;
}

// Returns BadInput or NoPlugin when the run ends before playing, else the event loop's code. The
// order of the local objects matters: they are destroyed in reverse, so each one is declared after
// those it refers to.
int HostApplication::run(QApplication &app, const QStringList &arguments)
{
    const std::optional<Options> options = parseOptions(arguments);
    if (!options || !choosePlay(*options))
        return BadInput;
    QString error;
    if (!m_language.isEmpty() && !PluginTranslator::install(&app, m_language, &error)) {
        complain(error);
        return BadInput;
    }

    std::FILE *out = stdout;
    if (!m_outputFolder.isEmpty()) {
        const QString fileName = QDir(m_outputFolder).filePath(QLatin1String(transcriptFileName));
        // "wb" empties a transcript left by an earlier run and keeps line ends as written on every
        // platform.
        out = std::fopen(QFile::encodeName(fileName).constData(), "wb");
        if (!out) {
            complain(QStringLiteral("%1: cannot write the transcript").arg(fileName));
            return BadInput;
        }
    }
    bool played = false;
    // Declared before the transcript, so it runs after the transcript and all its users are gone:
    // the file is closed after its last writer and the folder removed after the file is closed. It
    // holds played by reference and so sees the value at the time of return.
    const auto closeOut = qScopeGuard([this, out, &played] {
        if (out != stdout)
            std::fclose(out);
        // A folder of its own for a run that ended before it played (no
        // plug-in, say) holds nothing worth keeping.
        if (!played && m_madeOutputFolder)
            QDir(m_outputFolder).removeRecursively();
    });
    Transcript transcript(out);
    if (m_trace)
        transcript.captureTrace();

    PluginLoader loader;
    if (!loader.load(m_pluginPath)) {
        complain(loader.errorString());
        return NoPlugin;
    }
    transcript.loaded(loader.getLibraryVersion());
    // Who answers the host functions: the local engines, or the scenario's
    // canned answers.
    std::unique_ptr<ClusterBackEnd> cluster;
    // A borrowed pointer, as ownership moves on to the bridge below; null when canned answers are
    // used.
    LocalCluster *local = nullptr;
    if (m_localCluster) {
        auto engines = std::make_unique<LocalCluster>(transcript, LocalCluster::defaultFolder(),
                                                      m_jobCommand);
        local = engines.get();
        cluster = std::move(engines);
    } else {
        cluster = std::make_unique<CannedCluster>(m_scenario.answers);
    }
    HostBridge bridge(transcript, std::move(cluster));
    HostRegistry registry(transcript);
    loader.registerLibraryContents(&registry);

    // Checked before the first step, so a misspelt command ends the run as bad input instead of
    // halfway through the play.
    const QString unknown = m_scenario.unknownCommand(&HostBridge::hasCommand);
    if (!unknown.isEmpty()) {
        complain(QStringLiteral("%1: %2").arg(m_scenarioName, unknown));
        return BadInput;
    }

    if (m_scenarioName == QLatin1String(tourResource))
        complain(QStringLiteral("no display: playing the built-in tour"));
    WindowWatcher watcher;
    QObject::connect(&watcher, &WindowWatcher::boxShown, &watcher, [&transcript](QMessageBox *box) {
        transcript.box(box->windowTitle(), box->text(), WindowWatcher::buttonTexts(box));
    });
    std::unique_ptr<ClusterDemo> demo;
    if (local && m_waitForPerson)
        demo = std::make_unique<ClusterDemo>(
                [&bridge](const QString &command, const QVariant &param, QVariant *result) {
                    return bridge.callCommand(command, param, result);
                },
                *local);
    ScenarioRunner runner(bridge, transcript, watcher);
    // From here on a folder made for the tour is kept, however the run ends.
    played = true;
    // SIGTERM, SIGINT and SIGHUP end the host as its last step does.
    const SignalEnding signalEnding([&bridge, &transcript] {
        // The bridge stops first, while the transcript it was given is still open.
        bridge.stop();
        transcript.close();
    });
    runner.start(m_prelude + m_scenario.steps,
                 m_waitForPerson ? ScenarioRunner::End::WhenWindowsClosed
                                 : ScenarioRunner::End::AfterLastStep);
    // By default Qt quits when the last window closes, which would cut off a scenario that closes
    // one dialog and goes on. The runner decides the end instead.
    app.setQuitOnLastWindowClosed(false);
    const int code = app.exec();
    if (!m_outputFolder.isEmpty())
        complain(QStringLiteral("the screenshots and the transcript are in %1")
                         .arg(QDir::toNativeSeparators(m_outputFolder)));
    return code;
}
