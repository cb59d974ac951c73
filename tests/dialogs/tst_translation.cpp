// SPDX-License-Identifier: BSD-3-Clause
// The German catalogue as a host installs it before it opens a dialog: the
// forms, the boxes and the simulation type read German, while everything
// that reaches the host stays as it was.

#include "dialogtesting.h"
#include "exports.h"
#include "fakehost.h"
#include "qeladvancedsimsetup.h"
#include "qelsimdlgsplugin.h"
#include "qelsimsetup.h"
#include "ryxhost.h"
#include "setuplist.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

// Installs one German catalogue before the plug-in registers its dialogs, then compares widget
// texts, message boxes and saved settings with literal strings. Each test row starts with a fresh
// FakeHost and a default SetupList sent through the dialog command, and cleanup() closes whatever
// the row left open. Most rows work on the setup dialog that the plug-in hands out, so its state
// carries over until the next command loads it again. What reaches the host is read back from the
// FakeHost's boxes and saved lists. The last test swaps catalogues and builds its own dialogs,
// then puts the German one back.
class Registry : public RyxRegistry
{
public:
    int addCommandKind(const char *) override { return 1; }
    int addLanguage(const char *) override { return 1; }
};

// Asks the plug-in anew at each call. Usable only after initTestCase() has registered the library
// and found qelSimDlgsPlugin set.
QelSimSetup *simSetup()
{
    return qelSimDlgsPlugin->simSetupDialog();
}

// Gives the text a user would read on the widget. Title and tool tip come first because a widget
// of any class can have them; after that the class decides, so for a group box or a combo box the
// "title" or "item" of a data row only documents the row.
QString shown(QWidget *widget, const QByteArray &what)
{
    if (what == "windowTitle")
        return widget->windowTitle();
    if (what == "toolTip")
        return widget->toolTip();
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        return box->title();
    // Item 0 whatever is selected, so the result does not depend on the setup loaded.
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->itemText(0);
    // Here `what` is a Qt property name, such as "text" of a label or a line edit. A name the
    // widget lacks gives an empty string, and the comparison fails.
    return widget->property(what.constData()).toString();
}

} // namespace

class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void catalogueShouldTranslateEveryText();
    void simSetupFormShouldReadGerman_data();
    void simSetupFormShouldReadGerman();
    void messageBoxesShouldReadGerman_data();
    void messageBoxesShouldReadGerman();
    void hostTextsShouldStayUntranslated();
    void placeholderShouldReachTheHostAsTheEmptyText_data();
    void placeholderShouldReachTheHostAsTheEmptyText();
    void advancedDialogShouldReadGerman();
    void windowTitleShouldFollowTheCatalogue_data();
    void windowTitleShouldFollowTheCatalogue();

private:
    Registry registry;
    // A member, because the application keeps only a pointer to it: it has to outlive every dialog
    // text looked up during the run.
    QTranslator translator;
    std::unique_ptr<FakeHost> host;
};

// A failed check returns at once, and QtTest then runs none of the tests, so they never compare
// against a form without its catalogue.
void TestTranslation::initTestCase()
{
    // As a host does: the translator first, then the plug-in's dialogs.
    QVERIFY2(translator.load(QStringLiteral("qelsimdlgs33_de"),
                             QStringLiteral(QELSIM_TRANSLATIONS_DIR)),
             QELSIM_TRANSLATIONS_DIR);
    QVERIFY(QCoreApplication::installTranslator(&translator));
    RegisterLibraryContents(&registry);
    QVERIFY(qelSimDlgsPlugin);
}

// Runs before each data row as well, so a row never sees the boxes or saves recorded for the one
// before.
void TestTranslation::init()
{
    host = std::make_unique<FakeHost>();
    FakeHost::command("zedazo_deSetup_call_dialog", { SetupList().toRyx() });
}

void TestTranslation::cleanup()
{
    // Closing one modal window can bring another to the front, hence the loop. The bound of 5 ends
    // it when a window refuses to close.
    for (int i = 0; i < 5 && QApplication::activeModalWidget(); ++i)
        QApplication::activeModalWidget()->close();
    simSetup()->hide();
    host.reset();
}

// Walks the .ts file as a stream and relies on its order: a context's name precedes its messages,
// and each source precedes its translation. The last name and source read therefore belong to the
// translation at hand.
void TestTranslation::catalogueShouldTranslateEveryText()
{
    // A text added to a form or a source without its German counterpart
    // would show English in the middle of German.
    QFile file(QStringLiteral(QELSIM_SOURCE_DIR "/translations/qelsimdlgs33_de.ts"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QXmlStreamReader xml(&file);
    QString context, source;
    int messages = 0;
    QStringList untranslated;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            ++messages;
            // Read before readElementText(), which moves the reader on to the end tag. A type
            // attribute of any value, "unfinished" for instance, counts as untranslated even when
            // there is text.
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            // A text with a number has its forms as child elements.
            if (!type.isEmpty()
                || xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().isEmpty())
                untranslated << context + QLatin1String(": ") + source;
        }
    }
    // atEnd() is also true after a parse error, so without this check a damaged file would pass on
    // the messages before the damage.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // A lower bound: new texts may raise the count, while a catalogue that parses but has lost
    // messages fails.
    QVERIFY(messages >= 98);
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
}

void TestTranslation::simSetupFormShouldReadGerman_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QByteArray>("what");
    QTest::addColumn<QString>("german");

    QTest::newRow("window title") << "QelSimSetupClass" << QByteArray("windowTitle")
                                  << "Simulationseinstellungen";
    QTest::newRow("label") << "label" << QByteArray("text")
                           << "Rechner mit dem entfernten &kelmadaemon";
    QTest::newRow("radio button") << "distributedRadioButton" << QByteArray("text") << "&verteilt";
    QTest::newRow("push button, leading blank kept")
            << "checkSetupButtonPvm" << QByteArray("text") << " Einrichtung &prüfen";
    QTest::newRow("group box title")
            << "pvmClusterGroupBox" << QByteArray("title") << "PVM-Cluster";
    QTest::newRow("tool tip") << "startButtonPvm" << QByteArray("toolTip")
                              << "Den PVM-Cluster für entfernte Simulationen starten";
    QTest::newRow("simulation type item")
            << "simulationTypeCombo" << QByteArray("item") << "Einzeljob";
    // The placeholder is the field's real text, not Qt's placeholderText, hence the "text"
    // property.
    QTest::newRow("local directory placeholder")
            << "tempLocalDirField" << QByteArray("text") << "$HOME/qel_tmp/<automatischer Name>";
}

void TestTranslation::simSetupFormShouldReadGerman()
{
    QFETCH(QString, object);
    QFETCH(QByteArray, what);
    QFETCH(QString, german);
    // findChild() looks only below the dialog, so the row for the dialog's own title is told apart
    // by name.
    QWidget *widget = object == QLatin1String("QelSimSetupClass")
            ? simSetup()
            : simSetup()->findChild<QWidget *>(object);
    QVERIFY2(widget, qPrintable(object));
    QCOMPARE(shown(widget, what), german);
}

void TestTranslation::messageBoxesShouldReadGerman_data()
{
    QTest::addColumn<QString>("submitHost");
    QTest::addColumn<QString>("text");

    // One row for each answer of the same check: nothing entered, a host the setup knows, and a
    // host it does not know. The trailing newlines are part of the expected text.
    QTest::newRow("no host") << ""
                             << "Bitte geben Sie einen Rechnernamen an.\n";
    QTest::newRow("host of the list")
            << "node01"
            << "Die verfügbaren Warteschlangen erhalten Sie mit „Warteschlangen abfragen“.\n";
    QTest::newRow("unknown host")
            << "elsewhere"
            << "Ungültiger Rechner.\nWählen Sie localhost oder einen Rechner aus der "
               "Liste der entfernten Rechner.\n";
}

void TestTranslation::messageBoxesShouldReadGerman()
{
    QFETCH(QString, submitHost);
    QFETCH(QString, text);
    auto *field =
            simSetup()->findChild<QLineEdit *>(QStringLiteral("submitHostPortFieldDistributed"));
    QVERIFY(field);
    field->setText(submitHost);
    const auto ok = DialogTesting::pressInNextBox(QMessageBox::Ok);
    simSetup()->checkDistributedSetupAction();
    QVERIFY(ok->ran());
    QCOMPARE(host->boxes.size(), 1);
    QCOMPARE(host->boxes[0].title, QStringLiteral("ZedAzo"));
    QCOMPARE(host->boxes[0].text, text);
}

void TestTranslation::hostTextsShouldStayUntranslated()
{
    // The host's own warning is its text: shown as it comes.
    const auto ok = DialogTesting::pressInNextBox(QMessageBox::Ok);
    FakeHost::command("zedazo_deSetup_warningDialog",
                      { ryxhost::makeString("Provide a host name\n") });
    QVERIFY(ok->ran());
    QCOMPARE(host->boxes.size(), 1);
    QCOMPARE(host->boxes[0].text, QStringLiteral("Provide a host name\n"));
}

// Both wordings have to be recognised, the one on display and the English one, though the German
// catalogue is installed.
void TestTranslation::placeholderShouldReachTheHostAsTheEmptyText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("German placeholder, as shown") << "<wie lokales Verzeichnis>";
    QTest::newRow("English placeholder, typed") << "<use setting of local directory>";
}

void TestTranslation::placeholderShouldReachTheHostAsTheEmptyText()
{
    QFETCH(QString, typed);
    SetupList list;
    list.tempRemoteDir.clear();
    // Loads the form a second time, after init(), now with an empty remote directory. The field
    // must then show the placeholder before anything is typed.
    FakeHost::command("zedazo_deSetup_call_dialog", { list.toRyx() });
    auto *field = simSetup()->findChild<QLineEdit *>(QStringLiteral("tempRemoteDirField"));
    QVERIFY(field);
    QCOMPARE(field->text(), QStringLiteral("<wie lokales Verzeichnis>"));
    field->setText(typed);
    auto *buttons = simSetup()->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Apply), Qt::LeftButton);
    const QList<SetupList> saved = host->saved();
    QCOMPARE(saved.size(), 1);
    // The placeholder stands for "empty" on screen only. QString equality takes null and empty as
    // the same, so either passes.
    QCOMPARE(saved[0].tempRemoteDir, QString());
    // The simulation type travels as a position in the list, so the German item text does not
    // reach the host.
    QCOMPARE(saved[0].simulationTypeIndex, 0);
}

void TestTranslation::advancedDialogShouldReadGerman()
{
    QelAdvancedSimSetup dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Erweiterte Job-Einstellungen"));
    SetupList list;
    list.startMode = 3;
    dlg.loadFromRyxInvokeArgs(list.toRyx());
    auto *types = dlg.findChild<QComboBox *>(QStringLiteral("simulationTypeComboAdvanced"));
    auto *jobs = dlg.findChild<QLineEdit *>(QStringLiteral("startAfterJobsFieldAdvanced"));
    QVERIFY(types);
    QVERIFY(jobs);
    QCOMPARE(types->itemText(0), QStringLiteral("Einzeljob"));
    // A bare j1 lacks the brackets and quotes of ['j1','j2'], so validation returns its message.
    // It comes back as a string and no box opens, so no driver is armed.
    jobs->setText(QStringLiteral("j1"));
    QCOMPARE(dlg.validateStartAfterJobs(),
             QStringLiteral("Die Angabe unter „Nach Job(s)“ hat nicht\ndas erwartete Format "
                            "['j1','j2'].\n"));
}

void TestTranslation::windowTitleShouldFollowTheCatalogue_data()
{
    QTest::addColumn<QString>("catalogue"); // empty: none installed
    QTest::addColumn<bool>("advanced");
    QTest::addColumn<QString>("title");
    // Without a catalogue the titles are the forms' own, the class names.
    QTest::newRow("none, setup") << QString() << false << "QelSimSetup";
    QTest::newRow("none, advanced") << QString() << true << "QelAdvancedSimSetup";
    // English needs a catalogue too, as the source texts of the titles are the class names.
    QTest::newRow("English, setup") << "en" << false << "Simulation Setup";
    QTest::newRow("English, advanced") << "en" << true << "Advanced Job Setup";
    QTest::newRow("German, setup") << "de" << false << "Simulationseinstellungen";
    QTest::newRow("German, advanced") << "de" << true << "Erweiterte Job-Einstellungen";
}

void TestTranslation::windowTitleShouldFollowTheCatalogue()
{
    QFETCH(QString, catalogue);
    QFETCH(bool, advanced);
    QFETCH(QString, title);
    // The German catalogue of the other cases is out of the way for this one.
    QCoreApplication::removeTranslator(&translator);
    // Scope guards run on early returns too, so a failed check cannot leave later tests without
    // German. Locals go in reverse order: the dialog, then `chosen` is removed and destroyed, and
    // German returns last.
    const auto restoreGerman =
            qScopeGuard([this] { QCoreApplication::installTranslator(&translator); });
    QTranslator chosen;
    if (!catalogue.isEmpty()) {
        QVERIFY2(chosen.load(QStringLiteral("qelsimdlgs33_") + catalogue,
                             QStringLiteral(QELSIM_TRANSLATIONS_DIR)),
                 qPrintable(catalogue));
        QVERIFY(QCoreApplication::installTranslator(&chosen));
    }
    const auto removeChosen =
            qScopeGuard([&chosen] { QCoreApplication::removeTranslator(&chosen); });
    // Built only now, after the catalogues are in place, and apart from the plug-in's own dialog,
    // which was made under German.
    std::unique_ptr<QWidget> dialog;
    if (advanced)
        dialog = std::make_unique<QelAdvancedSimSetup>();
    else
        dialog = std::make_unique<QelSimSetup>();
    QCOMPARE(dialog->windowTitle(), title);
}

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
