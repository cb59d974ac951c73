// SPDX-License-Identifier: BSD-3-Clause
// Both dialogs as a keyboard user and a screen reader meet them: what Qt's
// accessibility interface names each field, where Tab goes, which Alt
// shortcuts the catalogues give, and where the focus is when a dialog opens,
// after the job-list refusal and after a cluster request.

#include "accessible.h"
#include "dialogtesting.h"
#include "exports.h"
#include "fakehost.h"
#include "qeladvancedsimsetup.h"
#include "qelsimdlgsplugin.h"
#include "qelsimsetup.h"
#include "ryxhost.h"
#include "setuplist.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTimerEvent>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A registry that returns 1 from both operations and records nothing, which is enough for the
// library to register. The base class has a protected, non-virtual destructor, so the object is
// held by its own type, as a member of the test class that lives through all the tests.
class Registry : public RyxRegistry
{
public:
    int addCommandKind(const char *) override { return 1; }
    int addLanguage(const char *) override { return 1; }
};

// What the tests look at: one page of the setup dialog (the simulation mode
// that shows it) or the advanced dialog.
enum View { LocalPage = 1, RemotePage, DistributedPage, DaemonHostPage, AdvancedDialog };

// Accepts null, so a result of QApplication::focusWidget() can be passed unchecked. The tests
// compare these texts instead of pointers: a failure then reads "startButtonPvm(QPushButton)"
// against "nothing". Two widgets of one class with the same object name would compare equal.
QString describe(const QWidget *widget)
{
    return widget ? widget->objectName() + QLatin1Char('(')
                    + QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(')')
                  : QStringLiteral("nothing");
}

// The catalogue a host installs before it opens a dialog; none for "".
class Catalogue
{
public:
    // Has to run before the dialog is constructed, because the forms are expected to take their
    // texts then. False means that the file did not load or Qt refused the translator; the &&
    // keeps a translator that failed to load from being installed.
    bool install(const QString &language)
    {
        if (language.isEmpty())
            return true;
        return translator.load(QStringLiteral("qelsimdlgs33_") + language,
                               QStringLiteral(QELSIM_TRANSLATIONS_DIR))
                && QCoreApplication::installTranslator(&translator);
    }
    // Also runs when nothing was installed (the empty language), where Qt's removeTranslator just
    // returns false. Callers declare the catalogue before the dialog, so the dialog is destroyed
    // first.
    ~Catalogue() { QCoreApplication::removeTranslator(&translator); }

private:
    QTranslator translator;
};

// Opens `view` on a dialog of its own, built after the catalogue was
// installed, runs `check` on it once it is the active window, and closes it.
void withView(View view, const std::function<void(QDialog *dialog)> &check)
{
    // The default list supplies the field contents that the checks rely on, such as a job name
    // that is not empty.
    SetupList list;
    std::unique_ptr<QDialog> dialog;
    if (view == AdvancedDialog) {
        // A pointer of the concrete type is kept beside the owning one, because
        // loadFromRyxInvokeArgs is called on the concrete class while `dialog` knows just QDialog.
        // Ownership passes to `dialog` before the load.
        auto *advanced = new QelAdvancedSimSetup;
        dialog.reset(advanced);
        advanced->loadFromRyxInvokeArgs(list.toRyx());
    } else {
        // Works because the first four View values are the mode numbers: LocalPage is 1 and
        // DaemonHostPage is 4. A new page must keep that match; AdvancedDialog, 5, takes the other
        // branch and is no mode.
        list.simulationMode = view;
        auto *setup = new QelSimSetup;
        dialog.reset(setup);
        setup->loadFromRyxInvokeArgs(list.toRyx());
    }
    dialog->show();
    // The focus checks need an active window: until then QApplication::focusWidget() does not
    // point into the dialog. On failure qFail marks the running test as failed and `check` is
    // skipped.
    if (!QTest::qWaitForWindowActive(dialog.get())) {
        QTest::qFail("the dialog never became the active window", __FILE__, __LINE__);
        return;
    }
    // A QVERIFY or QCOMPARE that fails inside `check` returns from the lambda, not from the test
    // function. Statements that a test puts after withView would still run, so the checks belong
    // inside the lambda.
    check(dialog.get());
}

bool takesTab(const QWidget *widget)
{
    // The policy is a set of bits: StrongFocus and WheelFocus contain TabFocus and pass,
    // ClickFocus does not. A widget with a focus proxy is left out because the focus goes to its
    // proxy, which is judged as a widget of its own.
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
            && !widget->focusProxy();
}

// Whether Tab stops at `widget`: a row of exclusive radio buttons is one stop,
// its checked button.
bool tabStop(const QWidget *widget)
{
    if (!takesTab(widget))
        return false;
    auto *radio = qobject_cast<const QRadioButton *>(widget);
    // What remains after this line is an unchecked button that excludes its siblings; whether it
    // is a stop depends on the rest of its row.
    if (!radio || !radio->autoExclusive() || radio->isChecked())
        return true;
    // Auto-exclusive buttons exclude one another among the children of one parent, so direct
    // children are the whole row. A recursive search would mix in rows of nested containers.
    const auto row = radio->parentWidget()->findChildren<QRadioButton *>(
            QString(), Qt::FindDirectChildrenOnly);
    // The checked sibling must itself be usable. With "now" checked and "at time" unchecked, "at
    // time" is no stop; if "now" is hidden or disabled, it cannot take Tab, and "at time" counts
    // as a stop again.
    for (const QRadioButton *other : row) {
        if (other != radio && other->autoExclusive() && other->isChecked() && other->isVisible()
            && other->isEnabled())
            return false;
    }
    return true;
}

// The widgets a user reaches on the window as it is shown, in the order of
// the widget tree (not the tab chain); with `disabledToo`, also the shown
// fields that are disabled, which a screen reader reads out all the same.
QList<QWidget *> reachable(QWidget *dialog, bool disabledToo = false)
{
    QList<QWidget *> widgets;
    // findChildren goes down the whole tree, so fields nested in pages and group boxes are found.
    // Those on a page of the stack that is not shown fail isVisible() and drop out.
    for (QWidget *widget : dialog->findChildren<QWidget *>()) {
        if (takesTab(widget)
            || (disabledToo && widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus)))
            widgets << widget;
    }
    return widgets;
}

// What a screen reader says for a widget: its accessible name; for a combo
// box, whose name on this platform is its current entry, the label that the
// widget reports as labelling it.
QString spokenName(QWidget *widget)
{
    // An empty result stands for both "no interface" and "no name"; everyFieldShouldHaveAName
    // reports either as an unnamed field.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface)
        return QString();
    if (iface->role() == QAccessible::ComboBox) {
        const auto labels = iface->relations(QAccessible::Label);
        // Labels with an empty name are passed over, so one blank label does not hide a later
        // usable one. When none has a name, the accessible name set on the widget itself is the
        // fallback.
        for (const auto &relation : labels) {
            const QString name = relation.first->text(QAccessible::Name);
            if (!name.isEmpty())
                return name;
        }
        return widget->accessibleName();
    }
    return iface->text(QAccessible::Name);
}

QRect placeIn(const QWidget *widget, const QWidget *window)
{
    // Positions are mapped to the window because a widget's own coordinates are relative to its
    // parent: fields in different group boxes could not be compared otherwise. `window` must be an
    // ancestor of `widget`, as mapTo requires.
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Reading order: a row above comes first; within a row (the two overlap
// from top to bottom), the one to the left.
bool readsBefore(const QRect &a, const QRect &b)
{
    // With a from 10 to 29 and b from 14 to 33, 10 < 33 and 14 < 29 hold, so they share a row and
    // the left edge decides. Staggered rows can form a cycle: take A at 0 to 10, left 30; B at 8
    // to 18, left 20; C at 16 to 26, left 10. B reads before A, C before B, yet A before C. Hence
    // use this for pairs, not as the order of a std::sort.
    const bool sameRow = a.top() < b.bottom() && b.top() < a.bottom();
    return sameRow ? a.left() < b.left() : a.center().y() < b.center().y();
}

// The mnemonic letter of a text ("" for none), as Qt finds it.
QString mnemonicOf(const QString &text)
{
    // Portable text is the same in every locale, while native text may be translated, so the
    // results can serve as keys for finding duplicates. A doubled "&&" is a literal ampersand and
    // gives no mnemonic.
    return QKeySequence::mnemonic(text).toString(QKeySequence::PortableText);
}

// The widgets of one page that show a text (labels, buttons, group boxes),
// with that text: those of the page and those around the page stack.
QList<QPair<QWidget *, QString>> textsOfPage(QDialog *dialog, QWidget *page)
{
    QList<QPair<QWidget *, QString>> texts;
    auto *stack = dialog->findChild<QStackedWidget *>();
    for (QWidget *widget : dialog->findChildren<QWidget *>()) {
        // A null page means that the dialog has no pages to tell apart, so every widget counts.
        // Otherwise a widget must lie below the page or outside the stack; those on the stack's
        // other pages meet neither condition and are skipped.
        const bool onPage = page ? page->isAncestorOf(widget) : true;
        const bool aroundStack = stack && !stack->isAncestorOf(widget) && widget != stack;
        if (!onPage && !aroundStack)
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts.append({ widget, label->text() });
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts.append({ widget, button->text() });
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            texts.append({ widget, group->title() });
    }
    return texts;
}

// Whether a catalogue must give the widget's text a shortcut: a label that
// names a field, a button of the form with a text, Apply and Help (OK and
// Cancel have Return and Escape).
bool wantsShortcut(QWidget *widget, const QString &text)
{
    // A label without a buddy has no field to pass the focus to, so a shortcut on it would lead
    // nowhere. The pointer converts to true when there is a buddy.
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->buddy();
    auto *button = qobject_cast<QAbstractButton *>(widget);
    if (!button || text.isEmpty())
        return false;
    // Buttons of a QDialogButtonBox are told apart by their standard role, not by their text,
    // which changes with the language. For the rest, an object name marks a button that belongs to
    // the form.
    if (auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget())) {
        const auto which = box->standardButton(button);
        return which == QDialogButtonBox::Apply || which == QDialogButtonBox::Help;
    }
    return !widget->objectName().isEmpty();
}

// Where the focus of `window` is: the widget that has it, or while another
// window is in front (a box just closed, which leaves activating the dialog
// to the window manager), the one that gets it when `window` is active again.
QString focusIn(QWidget *window)
{
    // QWidget::focusWidget() remembers the focus within a window even while it is inactive;
    // QApplication::focusWidget() is the actual one. In an active window the two must agree. If
    // they do not, the text returned cannot equal a describe() result, so the caller's comparison
    // fails and shows where the focus went.
    if (window->isActiveWindow() && QApplication::focusWidget() != window->focusWidget())
        return QStringLiteral("active, yet the focus is on ")
                + describe(QApplication::focusWidget());
    return describe(window->focusWidget());
}

// What a screen reader hears first as the focus comes into `field`: Qt tells
// it of the focus right after QApplication::focusChanged, and of a selection
// as the line edit's selectionChanged. Watched through the signals, which the
// offscreen platform of the tests sends as any other, where its accessibility
// stays inactive and sends no event.
class FocusLog : public QObject
{
public:
    // Both connections have the log as their context object, so they end with it and the lambdas
    // cannot run on a destroyed log. The class needs no Q_OBJECT, as it declares no signals or
    // slots.
    explicit FocusLog(QLineEdit *field)
    {
        connect(qApp, &QApplication::focusChanged, this, [this, field](QWidget *, QWidget *now) {
            if (now == field)
                events.append(QStringLiteral("focus"));
        });
        // selectionChanged is also emitted when a selection is cleared. Without the
        // hasSelectedText() test, clearing would be logged as a selection and upset the expected
        // order.
        connect(field, &QLineEdit::selectionChanged, this, [this, field] {
            if (field->hasSelectedText())
                events.append(QStringLiteral("selection"));
        });
    }
    // The signals in order of arrival. The result wanted is "focus", "selection"; the reverse
    // order or a repeated entry is a failure.
    QStringList events;
};

// The setup dialog that the plug-in keeps and the host command opens, as opposed to the private
// ones made by withView. It is shared by the tests, so what one test leaves in it is still there
// for the next. Call this after initTestCase has registered the library.
QelSimSetup *pluginDialog()
{
    return qelSimDlgsPlugin->simSetupDialog();
}

} // namespace

// addColumn<View> and QFETCH(View, ...) store the value in Qt's meta-type system. The macro
// specialises a Qt template and therefore stands at global scope, outside the unnamed namespace
// that holds View.
Q_DECLARE_METATYPE(View)

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // What a screen reader reads, in each language
    void everyFieldShouldHaveAName_data();
    void everyFieldShouldHaveAName();
    void tabShouldFollowTheReadingOrder_data();
    void tabShouldFollowTheReadingOrder();
    void tabShouldEnterARowAtTheChoiceMadeElsewhere();
    void radioRowShouldBeLabelledWhenTheFocusEntersIt_data();
    void radioRowShouldBeLabelledWhenTheFocusEntersIt();
    void fieldShouldReadItsValueWhole_data();
    void fieldShouldReadItsValueWhole();
    void tabShouldSelectTheTextAfterTheFocusIsTold_data();
    void tabShouldSelectTheTextAfterTheFocusIsTold();
    void comboTextShouldFollowItsEntry();
    void shortcutShouldCheckTheButtonBeforeItIsRead();
    void pageChangeShouldBeAnnounced();
    void hostWidgetsShouldKeepQtsInterfaces();
    void dialogMadeWithoutAScreenReaderShouldSpeakOnceOneListens_data();
    void dialogMadeWithoutAScreenReaderShouldSpeakOnceOneListens();

    // Shortcuts come from the catalogues only
    void shortcutsShouldBeUniqueWithinAPage_data();
    void shortcutsShouldBeUniqueWithinAPage();
    void labelShortcutShouldReachItsField_data();
    void labelShortcutShouldReachItsField();

    // The focus follows the work
    void openingShouldFocusTheFirstField_data();
    void openingShouldFocusTheFirstField();
    void refusedJobListShouldHaveTheFocus();
    void finishedRequestShouldGiveTheFocusBack_data();
    void finishedRequestShouldGiveTheFocusBack();
    void clusterRequestShouldBeHeard_data();
    void clusterRequestShouldBeHeard();

private:
    void addViewRows(bool withLanguages);

    Registry registry;
    // Made anew by init() and destroyed by cleanup(), so it is null between tests and in
    // initTestCase().
    std::unique_ptr<FakeHost> host;
};

void TestAccessibility::initTestCase()
{
    // The accessibility interface answers without an assistive tool running.
    QAccessible::setActive(true);
    // Registration is what sets qelSimDlgsPlugin, on which pluginDialog() and cleanup() depend. If
    // the check after it fails, Qt Test skips the test functions instead of letting them use a
    // null pointer.
    RegisterLibraryContents(&registry);
    QVERIFY(qelSimDlgsPlugin);
}

void TestAccessibility::init()
{
    // Qt Test calls init() before each data row as well as each plain test. The new host makes
    // checks such as boxes.size() == 1 and count(function) == 1 cover one row's work.
    host = std::make_unique<FakeHost>();
}

void TestAccessibility::cleanup()
{
    // cleanup() runs after a failed test too, so a dialog left open by an early return does not
    // reach the next row. It is hidden while the host still exists, and the check for leftover
    // windows comes last, when both have been dealt with.
    pluginDialog()->hide();
    host.reset();
    DialogTesting::checkNoWindowLeft(
            { pluginDialog(), qelSimDlgsPlugin->advancedSimSetupDialog() });
}

void TestAccessibility::addViewRows(bool withLanguages)
{
    QTest::addColumn<View>("view");
    QTest::addColumn<QString>("language");
    const QPair<const char *, View> views[] = {
        { "local page", LocalPage },
        { "remote page", RemotePage },
        { "distributed page", DistributedPage },
        { "daemon host page", DaemonHostPage },
        { "advanced dialog", AdvancedDialog },
    };
    // The empty language stands for no catalogue and is present in both cases. With languages
    // there are 3 times 5, so 15 rows; without them there are 5.
    const QStringList languages = withLanguages
            ? QStringList{ QString(), QStringLiteral("en"), QStringLiteral("de") }
            : QStringList{ QString() };
    for (const QString &language : languages) {
        for (const auto &[name, view] : views) {
            // Gives "remote page" without a catalogue and "remote page, de" with one, so each row
            // has a name of its own and can be run alone from the command line.
            const QString row = language.isEmpty()
                    ? QString::fromLatin1(name)
                    : QStringLiteral("%1, %2").arg(QString::fromLatin1(name), language);
            QTest::newRow(qPrintable(row)) << view << language;
        }
    }
}

void TestAccessibility::everyFieldShouldHaveAName_data()
{
    addViewRows(true);
}

void TestAccessibility::everyFieldShouldHaveAName()
{
    QFETCH(View, view);
    QFETCH(QString, language);
    Catalogue catalogue;
    QVERIFY2(catalogue.install(language), qPrintable(language));
    withView(view, [](QDialog *dialog) {
        QStringList unnamed, shared;
        QHash<QString, QWidget *> named;
        // Disabled fields are included here because a screen reader can still browse to them; the
        // Tab test leaves them out.
        const QList<QWidget *> widgets = reachable(dialog, true);
        // Guards against an empty pass: if the dialog showed nothing, the loop below would find no
        // fault.
        QVERIFY(widgets.size() >= 4);
        for (QWidget *widget : widgets) {
            const QString name = spokenName(widget);
            // Trimming makes a name of blanks count as no name. The first widget with a name keeps
            // it in `named`, and a later one with the same name is reported against it. Problems
            // are collected first, so one run lists them all.
            if (name.trimmed().isEmpty()) {
                unnamed << describe(widget);
            } else if (QWidget *other = named.value(name)) {
                shared << QStringLiteral("%1 and %2: \"%3\"")
                                  .arg(describe(other), describe(widget), name);
            } else {
                named.insert(name, widget);
            }
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable("no name: " + unnamed.join(QLatin1String(", "))));
        QVERIFY2(shared.isEmpty(), qPrintable("one name: " + shared.join(QLatin1String("; "))));
    });
}

void TestAccessibility::tabShouldFollowTheReadingOrder_data()
{
    addViewRows(false);
}

void TestAccessibility::tabShouldFollowTheReadingOrder()
{
    QFETCH(View, view);
    withView(view, [](QDialog *dialog) {
        // Tab from the focused widget round the window, as a user does.
        QList<QWidget *> visited;
        // Opening the dialog must already have put the focus on a field; the walk starts wherever
        // that is.
        QWidget *start = QApplication::focusWidget();
        QVERIFY2(start && dialog->isAncestorOf(start), qPrintable(describe(start)));
        QWidget *at = start;
        // The limit ends the walk when the chain runs into a loop that misses the start; the
        // comparison after the loop then fails. In a healthy chain A, B, C the third press returns
        // to A, and `visited` holds A, B, C once each.
        for (int presses = 0; presses < 100; ++presses) {
            visited << at;
            QTest::keyClick(at, Qt::Key_Tab);
            at = QApplication::focusWidget();
            QVERIFY2(at && dialog->isAncestorOf(at), qPrintable(describe(at)));
            if (at == start)
                break;
        }
        QCOMPARE(at, start);

        // A row of radio buttons is entered at its checked button, so that
        // Space there does not change the choice.
        for (QWidget *widget : visited)
            QVERIFY2(tabStop(widget),
                     qPrintable(describe(widget) + " is not its row's checked button"));

        QStringList missed;
        // The opposite check to the one above: that one finds stops that Tab should not make, this
        // one finds stops that it should make but does not. Unchecked buttons of a row are exempt
        // through tabStop().
        for (QWidget *widget : reachable(dialog)) {
            if (tabStop(widget) && !visited.contains(widget))
                missed << describe(widget);
        }
        QVERIFY2(missed.isEmpty(), qPrintable("Tab never reaches " + missed.join(", ")));

        // The round, begun at the widget that reads first, reads in order.
        int first = 0;
        // Finds the stop that reads first with a single pass over the round, keeping the best so
        // far.
        for (int i = 1; i < visited.size(); ++i) {
            if (readsBefore(placeIn(visited[i], dialog), placeIn(visited[first], dialog)))
                first = i;
        }
        // The round is a cycle, and where it was entered depends on the opening focus. Rotating
        // keeps the cyclic order: C, A, B with first = 1 becomes A, B, C, and the pairs can then
        // be compared without wrapping round.
        std::rotate(visited.begin(), visited.begin() + first, visited.end());
        QStringList order;
        for (QWidget *widget : visited)
            order << describe(widget);
        for (int i = 1; i < visited.size(); ++i) {
            QVERIFY2(readsBefore(placeIn(visited[i - 1], dialog), placeIn(visited[i], dialog)),
                     qPrintable(QStringLiteral("%1 comes before %2 in the tab order:\n  %3")
                                        .arg(describe(visited[i - 1]), describe(visited[i]),
                                             order.join(QLatin1String("\n  ")))));
        }
    });
}

void TestAccessibility::tabShouldEnterARowAtTheChoiceMadeElsewhere()
{
    // A screen reader's toggle action checks a button without focusing it;
    // Tab from the row above then enters the expire row at that choice.
    withView(AdvancedDialog, [](QDialog *dialog) {
        auto *now = DialogTesting::find<QRadioButton>(dialog, "startNowRadioAdvanced");
        auto *atTime = DialogTesting::find<QRadioButton>(dialog, "expireAtTimeRadioAdvanced");
        // The starting choices matter: "now" must be checked so that it is the Tab stop of its own
        // row and the next Tab leaves that row.
        QVERIFY(now->isChecked());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(atTime);
        QVERIFY(iface && iface->actionInterface());
        // The accessibility action checks the button while the focus stays elsewhere, which a
        // mouse click or a key press would not do. That is the case in which the tab order has to
        // follow a choice it did not see through the focus.
        iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(atTime->isChecked());
        now->setFocus(Qt::TabFocusReason);
        QTest::keyClick(now, Qt::Key_Tab);
        QCOMPARE(describe(QApplication::focusWidget()), describe(atTime));
    });
}

void TestAccessibility::shortcutsShouldBeUniqueWithinAPage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<View>("view");
    QTest::addColumn<int>("page");
    // The first character tells the empty language apart, since *"" is the terminating zero. The
    // `page` column is the index in the dialog's stack; -1 says that there is no page to pick, as
    // in the advanced dialog.
    for (const char *language : { "", "en", "de" }) {
        const QString prefix = *language ? QString::fromLatin1(language) + QLatin1String(", ")
                                         : QStringLiteral("no catalogue, ");
        QTest::newRow(qPrintable(prefix + "local page")) << language << LocalPage << 0;
        QTest::newRow(qPrintable(prefix + "remote page")) << language << RemotePage << 1;
        QTest::newRow(qPrintable(prefix + "distributed page")) << language << DistributedPage << 2;
        QTest::newRow(qPrintable(prefix + "advanced dialog")) << language << AdvancedDialog << -1;
    }
}

void TestAccessibility::shortcutsShouldBeUniqueWithinAPage()
{
    // Every widget of the page counts, shown or not (the daemon host layout
    // shows other widgets of the remote page), and so do those around it.
    QFETCH(QString, language);
    QFETCH(View, view);
    QFETCH(int, page);
    Catalogue catalogue;
    QVERIFY2(catalogue.install(language), qPrintable(language));
    // The dialog is built but not shown, because the texts are there after construction. The cast
    // gives both branches of the conditional one type; without it two unrelated dialog pointers
    // would not compile.
    std::unique_ptr<QDialog> dialog(view == AdvancedDialog
                                            ? static_cast<QDialog *>(new QelAdvancedSimSetup)
                                            : new QelSimSetup);
    auto *stack = dialog->findChild<QStackedWidget *>();
    QWidget *pageWidget = page >= 0 && stack ? stack->widget(page) : nullptr;
    // Without this check a missing page would reach textsOfPage() as null, which means "the whole
    // dialog", and shortcuts of different pages would be reported as clashes.
    QVERIFY(view == AdvancedDialog || pageWidget);

    QHash<QString, QWidget *> taken;
    QStringList repeated, without, unexpected;
    const auto texts = textsOfPage(dialog.get(), pageWidget);
    QVERIFY(texts.size() >= 6);
    for (const auto &[widget, text] : texts) {
        const QString key = mnemonicOf(text);
        if (language.isEmpty()) {
            // Without a catalogue every text is the form's own, which has none.
            if (!key.isEmpty())
                unexpected << describe(widget) + QLatin1String(": ") + text;
            continue;
        }
        // Having no shortcut is a fault just for widgets that need one, but a shortcut that is
        // present is checked for clashes on any widget, wanted or not, since pressing it would be
        // ambiguous all the same.
        if (key.isEmpty()) {
            if (wantsShortcut(widget, text))
                without << describe(widget) + QLatin1String(": ") + text;
        } else if (QWidget *other = taken.value(key)) {
            repeated << QStringLiteral("Alt+%1: %2 and %3")
                                .arg(key, describe(other), describe(widget));
        } else {
            taken.insert(key, widget);
        }
    }
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1String(", "))));
    QVERIFY2(repeated.isEmpty(), qPrintable(repeated.join(QLatin1String("; "))));
    QVERIFY2(without.isEmpty(), qPrintable("no shortcut: " + without.join(QLatin1String(", "))));
}

void TestAccessibility::labelShortcutShouldReachItsField_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<View>("view");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("reached");
    // True where the shortcut must also switch the button it reaches. Such a row has to name a
    // button in `reached`, because the test then reads its checked state.
    QTest::addColumn<bool>("clicked");
    QTest::newRow("en, field") << "en" << DistributedPage << "defaultSubmitUserLabelDistributed"
                               << "defaultSubmitUserFieldDistributed" << false;
    QTest::newRow("de, check box beside its label")
            << "de" << DistributedPage << "defaultEmailLabelDistributed"
            << "defaultEmailCheckBoxDistributed" << true;
    QTest::newRow("de, combo box") << "de" << RemotePage << "defaultRemoteHostLabel"
                                   << "defaultRemoteHostCombo" << false;
    QTest::newRow("en, advanced dialog") << "en" << AdvancedDialog << "jobNameLabelAdvanced"
                                         << "jobNameFieldAdvanced" << false;
}

void TestAccessibility::labelShortcutShouldReachItsField()
{
    QFETCH(QString, language);
    QFETCH(View, view);
    QFETCH(QString, label);
    QFETCH(QString, reached);
    QFETCH(bool, clicked);
    Catalogue catalogue;
    QVERIFY(catalogue.install(language));
    withView(view, [&](QDialog *dialog) {
        auto *shown = DialogTesting::find<QLabel>(dialog, qPrintable(label));
        auto *field = DialogTesting::find<QWidget>(dialog, qPrintable(reached));
        auto *box = qobject_cast<QAbstractButton *>(field);
        const bool wasChecked = box && box->isChecked();
        // The key is read from the label as shown, so the test holds whichever letter a translator
        // picks.
        const QKeySequence shortcut = QKeySequence::mnemonic(shown->text());
        QVERIFY2(!shortcut.isEmpty(), qPrintable(shown->text()));
        QTest::keySequence(dialog, shortcut);
        QCOMPARE(describe(QApplication::focusWidget()), describe(field));
        // The focus arrives at once but the click follows a moment later, so the state is polled
        // instead of compared straight away.
        if (clicked)
            QTRY_COMPARE(box->isChecked(), !wasChecked);
    });
}

void TestAccessibility::openingShouldFocusTheFirstField_data()
{
    // A negative mode means that the dialog is first opened on the remote page and closed, then
    // opened in the mode without its sign: -3 gives mode 2, then mode 3.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("focused");
    QTest::newRow("local page: the checked process mode") << 1 << "backgroundRadioButton";
    QTest::newRow("remote page: the remote directory, the local one being the host's")
            << 2 << "tempRemoteDirField";
    QTest::newRow("distributed page") << 3 << "tempRemoteDirFieldDistributed";
    QTest::newRow("daemon host page, nothing to change there: the mode")
            << 4 << "remoteRadioButton";
    QTest::newRow("reopened on another page") << -3 << "tempRemoteDirFieldDistributed";
}

void TestAccessibility::openingShouldFocusTheFirstField()
{
#if defined(Q_OS_WIN)
    QSKIP("under Wine the dialogs are unmanaged windows that Windows never activates, and "
          "this check reads the focus of the active window");
#endif
    QFETCH(int, mode);
    QFETCH(QString, focused);
    SetupList list;
    // Makes the background button the checked one on the local page, which is the button the first
    // row expects to have the focus.
    list.processMode = 2;
    if (mode < 0) {
        // Left on the remote page's Start button, closed, opened in another mode.
        FakeHost::command("zedazo_deSetup_call_dialog", { list.toRyx() });
        QVERIFY(QTest::qWaitForWindowActive(pluginDialog()));
        // Leaves a remembered focus on a page that the next opening does not show. The second
        // opening must replace it, or the focus would stay on a hidden button.
        DialogTesting::find<QPushButton>(pluginDialog(), "startButtonPvm")->setFocus();
        pluginDialog()->hide();
        mode = -mode;
    }
    list.simulationMode = mode;
    FakeHost::command("zedazo_deSetup_call_dialog", { list.toRyx() });
    QVERIFY(QTest::qWaitForWindowActive(pluginDialog()));
    QCOMPARE(focusIn(pluginDialog()),
             describe(DialogTesting::find<QWidget>(pluginDialog(), qPrintable(focused))));

    // The advanced dialog, as the host runs it.
    QString advancedFocus;
    // Set up before the command, because it has to act while the command is running the dialog;
    // the command comes back once the dialog is closed.
    DialogTesting::ModalDriver driver(QelAdvancedSimSetup::staticMetaObject, [&](QWidget *window) {
        if (QTest::qWaitForWindowActive(window))
            advancedFocus = describe(QApplication::focusWidget());
        // Rejected even when the window did not become active, so that the command returns. In
        // that case advancedFocus stays empty and the comparison at the end fails.
        static_cast<QDialog *>(window)->reject();
    });
    FakeHost::command("zedazo_deAdvancedSetup_call_dialog", { list.toRyx() });
    QVERIFY(driver.ran());
    QCOMPARE(advancedFocus, QStringLiteral("jobNameFieldAdvanced(QLineEdit)"));
}

void TestAccessibility::refusedJobListShouldHaveTheFocus()
{
    SetupList list;
    // Start mode 3 brings the job list into use, and the comma-separated text "j1, j2" is the
    // entry that the dialog refuses when Ok is pressed.
    list.startMode = 3;
    list.startAfterJobs = QStringLiteral("j1, j2");
    // Prepared before Ok is pressed: the message box opens within the key click below, which does
    // not return until the box is closed.
    const auto box = DialogTesting::pressInNextBox(QMessageBox::Ok);
    QString focusAfter, selectedAfter;
    DialogTesting::ModalDriver driver(QelAdvancedSimSetup::staticMetaObject, [&](QWidget *window) {
        if (!QTest::qWaitForWindowActive(window))
            return;
        // Ok by keyboard: Tab to it, then Space.
        QAbstractButton *ok = DialogTesting::boxButton(window, QDialogButtonBox::Ok);
        ok->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ok, Qt::Key_Space);
        // Focus and selection are read before reject(), as they describe the dialog that stayed
        // open after the refusal. The whole entry is expected to be selected, so typing replaces
        // it.
        focusAfter = focusIn(window);
        if (auto *field = qobject_cast<QLineEdit *>(window->focusWidget()))
            selectedAfter = field->selectedText();
        static_cast<QDialog *>(window)->reject();
    });
    FakeHost::command("zedazo_deAdvancedSetup_call_dialog", { list.toRyx() });
    QVERIFY(driver.ran());
    QVERIFY(box->ran());
    QCOMPARE(host->boxes.size(), 1);
    QCOMPARE(focusAfter, QStringLiteral("startAfterJobsFieldAdvanced(QLineEdit)"));
    QCOMPARE(selectedAfter, QStringLiteral("j1, j2"));
}

namespace {

// The host's answer `command` to a cluster request: the start acknowledged,
// or a list of two names.
void answerRequest(const QByteArray &command)
{
    // The command's name decides the argument: "zedazo_deSetup_notifyClusterStarted" gets the
    // integer 1, the two list commands get the names. Those two entries are what
    // clusterRequestShouldBeHeard expects to hear as "2 hosts" or "2 queues".
    if (command.endsWith("Started"))
        FakeHost::command(command.constData(), { ryxhost::makeInteger(1) });
    else
        FakeHost::command(command.constData(),
                          { textList({ QStringLiteral("node01"), QStringLiteral("long") }) });
}

} // namespace

void TestAccessibility::finishedRequestShouldGiveTheFocusBack_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("ending");
    const struct
    {
        const char *what;
        int mode;
        const char *button, *function, *answer;
    } requests[] = {
        { "start", 2, "startButtonPvm", "ZedazoDeSetup_startConsole",
          "zedazo_deSetup_notifyClusterStarted" },
        { "host list", 2, "getHostListButtonPvm", "ZedazoDeSetup_requestHostData",
          "zedazo_deSetup_provideClusterHostData" },
        { "queue list", 3, "getQueueListButtonDistributed", "ZedazoDeSetup_requestQueueData",
          "zedazo_deSetup_provideSimClusterQueuesData" },
    };
    // Three requests with three endings give nine rows. The button, host function and answering
    // command of a request belong together, and the mode must be one whose page shows the button.
    for (const auto &request : requests) {
        for (const char *ending : { "answer during the call", "answer later", "time-out" }) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(request.what, ending)))
                    << request.mode << request.button << request.function << request.answer
                    << ending;
        }
    }
}

void TestAccessibility::finishedRequestShouldGiveTheFocusBack()
{
#if defined(Q_OS_WIN)
    QSKIP("under Wine the dialogs are unmanaged windows that Windows never activates, and "
          "this check reads the focus of the active window");
#endif
    QFETCH(int, mode);
    QFETCH(QString, button);
    QFETCH(QString, function);
    QFETCH(QString, answer);
    QFETCH(QString, ending);
    SetupList list;
    list.simulationMode = mode;
    FakeHost::command("zedazo_deSetup_call_dialog", { list.toRyx() });
    QelSimSetup *dialog = pluginDialog();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto *origin = DialogTesting::find<QPushButton>(dialog, qPrintable(button));

    const QByteArray command = answer.toLatin1();
    const auto giveAnswer = [&] { answerRequest(command); };
    // Installed before the key press, since the host function is called from within it. The answer
    // then arrives while the request is still being made.
    if (ending == QLatin1String("answer during the call"))
        host->answerDuring(function, [&](const auto &) { giveAnswer(); });

    // The user tabs to the button and presses Space.
    origin->setFocus(Qt::TabFocusReason);
    QTest::keyClick(origin, Qt::Key_Space);
    QCOMPARE(host->count(function), 1);
    if (ending == QLatin1String("answer later")) {
        // The dialog is disabled while it waits, and Qt takes the focus from a widget that becomes
        // disabled. Enabling it again does not bring the focus back by itself, which is why it is
        // checked at the end.
        QVERIFY(!dialog->isEnabled());
        giveAnswer();
    } else if (ending == QLatin1String("time-out")) {
        QVERIFY(!dialog->isEnabled());
        // The time-out opens a message box inside sendEvent() below, so the press on its Ok button
        // has to be arranged first.
        const auto ok = DialogTesting::pressInNextBox(QMessageBox::Ok);
        QTimer *watchdog = dialog->watchdog();
        QVERIFY(watchdog && watchdog->isActive());
        // Delivers the time-out at once instead of waiting for the interval. QTimer reacts just to
        // an event with its own id, so the timer must be active here, as checked in the line
        // above.
        QTimerEvent event(watchdog->timerId());
        QCoreApplication::sendEvent(watchdog, &event);
        QVERIFY(ok->ran());
        QCOMPARE(host->boxes.size(), 1);
    }
    QVERIFY(dialog->isEnabled());
    QCOMPARE(focusIn(dialog), describe(origin));
}

namespace {

// The label a screen reader says for a radio button: the first target of the
// Label relations its interface reports, "" for none.
QString rowLabelOf(QWidget *button)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
    // Without an interface the result is an empty list of the same type. The decltype operand is
    // not evaluated, so the null pointer is not followed there.
    const auto labels = iface ? iface->relations(QAccessible::Label)
                              : decltype(iface->relations(QAccessible::Label))();
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

} // namespace

void TestAccessibility::radioRowShouldBeLabelledWhenTheFocusEntersIt_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Compared exactly with the label's accessible name, so the trailing blank of "Start "
    // matters.
    QTest::addColumn<QString>("label");
    QTest::newRow("simulation mode") << int(LocalPage) << "localRadioButton"
                                     << "remoteRadioButton"
                                     << "Simulation mode";
    QTest::newRow("process mode") << int(LocalPage) << "foregroundRadioButton"
                                  << "backgroundRadioButton"
                                  << "Default process mode";
    QTest::newRow("submit mode") << int(DistributedPage) << "submitImmediatelyRadioDistributed"
                                 << "submitAfterAdvancedSetupRadioDistributed"
                                 << "Submit";
    QTest::newRow("start mode") << int(AdvancedDialog) << "startNowRadioAdvanced"
                                << "startAtTimeRadioAdvanced"
                                << "Start ";
    QTest::newRow("expire mode") << int(AdvancedDialog) << "expireNeverRadioAdvanced"
                                 << "expireAtTimeRadioAdvanced"
                                 << "Expire";
}

void TestAccessibility::radioRowShouldBeLabelledWhenTheFocusEntersIt()
{
    QFETCH(int, view);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, label);
    withView(View(view), [&](QDialog *dialog) {
        auto *one = DialogTesting::find<QRadioButton>(dialog, qPrintable(first));
        auto *other = DialogTesting::find<QRadioButton>(dialog, qPrintable(second));
        // The focus is first parked on a button of the button box, outside any radio row. Going
        // from there to `one` counts as entering the row, whichever field had the focus when the
        // dialog opened.
        auto *outside = dialog->findChild<QDialogButtonBox *>()->buttons().first();
        outside->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(outside->hasFocus());
        one->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(one->hasFocus());
        QCOMPARE(rowLabelOf(one), label);
        // Within the row the label is said once, not with every button.
        other->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(rowLabelOf(other), QString());
    });
}

void TestAccessibility::fieldShouldReadItsValueWhole_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("field");
    // Compared for combo boxes alone; the line edits leave it empty. The keys are those of the
    // English catalogue, which the test installs for that reason.
    QTest::addColumn<QString>("shortcut");
    QTest::newRow("queue combo box") << int(DistributedPage) << "defaultQueueComboDistributed"
                                     << "Alt+Q";
    QTest::newRow("remote host combo box") << int(RemotePage) << "defaultRemoteHostCombo"
                                           << "Alt+M";
    QTest::newRow("simulation type combo box")
            << int(AdvancedDialog) << "simulationTypeComboAdvanced"
            << "Alt+T";
    QTest::newRow("advanced queue combo box") << int(AdvancedDialog) << "queueComboAdvanced"
                                              << "Alt+Q";
    QTest::newRow("remote directory") << int(DistributedPage) << "tempRemoteDirFieldDistributed"
                                      << "";
    QTest::newRow("job name") << int(AdvancedDialog) << "jobNameFieldAdvanced"
                              << "";
}

void TestAccessibility::fieldShouldReadItsValueWhole()
{
    QFETCH(int, view);
    QFETCH(QString, field);
    QFETCH(QString, shortcut);
    Catalogue catalogue;
    QVERIFY(catalogue.install(QStringLiteral("en")));
    withView(View(view), [&](QDialog *dialog) {
        auto *widget = DialogTesting::find<QWidget>(dialog, qPrintable(field));
        auto *combo = qobject_cast<QComboBox *>(widget);
        const QString shown =
                combo ? combo->currentText() : qobject_cast<QLineEdit *>(widget)->text();
        // An empty field would pass the comparisons below without showing anything.
        QVERIFY(!shown.isEmpty());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        QAccessibleTextInterface *text = iface->textInterface();
        QVERIFY2(text, "a screen reader reads a field's value from its text");
        QCOMPARE(text->characterCount(), int(shown.size()));
        QCOMPARE(text->text(0, text->characterCount()), shown);
        QCOMPARE(iface->text(QAccessible::Value), shown);
        // The text is one run of attributes: read run by run, it is whole.
        QString byRuns;
        // Moves on by whole runs: with a four-letter text in one run, attributes(0) gives 0 and 4,
        // and the loop ends after one pass. The check that the end lies beyond the offset also
        // guarantees progress, without which the loop would not finish.
        for (int offset = 0; offset < text->characterCount();) {
            int start = -1, end = -1;
            text->attributes(offset, &start, &end);
            QVERIFY2(start <= offset && end > offset, qPrintable(QString::number(offset)));
            byRuns += text->text(offset, end);
            offset = end;
        }
        QCOMPARE(byRuns, shown);
        if (combo) {
            QAccessibleActionInterface *actions = iface->actionInterface();
            QVERIFY(actions);
            // The shortcut is looked up under the first action that the interface offers, so that
            // action must be the one carrying the key binding.
            const QString first = actions->actionNames().value(0);
            QCOMPARE(actions->keyBindingsForAction(first).value(0), shortcut);
        }
    });
}

void TestAccessibility::tabShouldSelectTheTextAfterTheFocusIsTold_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("field");
    // Tab, Backtab, or the shortcut of the field's label when none.
    QTest::addColumn<QKeySequence>("key");
    // The focus reason that the key produces. It is used for the plain line edit, which gets its
    // focus from setFocus() and not from a key.
    QTest::addColumn<int>("reason");
    QTest::newRow("tab") << int(DistributedPage) << "tempRemoteDirFieldDistributed"
                         << "defaultSubmitUserFieldDistributed" << QKeySequence(Qt::Key_Tab)
                         << int(Qt::TabFocusReason);
    QTest::newRow("backtab") << int(DistributedPage) << "defaultEmailCheckBoxDistributed"
                             << "defaultSubmitUserFieldDistributed"
                             << QKeySequence(Qt::SHIFT | Qt::Key_Tab)
                             << int(Qt::BacktabFocusReason);
    QTest::newRow("label shortcut") << int(DistributedPage) << "tempRemoteDirFieldDistributed"
                                    << "defaultSubmitUserFieldDistributed" << QKeySequence()
                                    << int(Qt::ShortcutFocusReason);
    QTest::newRow("backtab, advanced")
            << int(AdvancedDialog) << "simulationTypeComboAdvanced"
            << "jobNameFieldAdvanced" << QKeySequence(Qt::SHIFT | Qt::Key_Tab)
            << int(Qt::BacktabFocusReason);
}

void TestAccessibility::tabShouldSelectTheTextAfterTheFocusIsTold()
{
    QFETCH(int, view);
    QFETCH(QString, from);
    QFETCH(QString, field);
    QFETCH(QKeySequence, key);
    QFETCH(int, reason);
    Catalogue catalogue;
    QVERIFY(catalogue.install(QStringLiteral("en")));
    withView(View(view), [&](QDialog *dialog) {
        auto *origin = DialogTesting::find<QWidget>(dialog, qPrintable(from));
        auto *edit = DialogTesting::find<QLineEdit>(dialog, qPrintable(field));
        QVERIFY(!edit->text().isEmpty());
        origin->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(origin->hasFocus());
        // Any selection seen later must come from the key press, so there may be none at the
        // start.
        QVERIFY(!edit->hasSelectedText());
        // The shortcut is found through the label whose buddy is the field, so the row depends on
        // neither the label's name nor its letter.
        if (key.isEmpty()) {
            for (const QLabel *label : dialog->findChildren<QLabel *>()) {
                if (label->buddy() == edit)
                    key = QKeySequence::mnemonic(label->text());
            }
            QVERIFY2(!key.isEmpty(), "the field's label has a shortcut");
        }
        // Created after the origin has the focus, so the log holds nothing but the effects of the
        // key.
        FocusLog log(edit);
        QTest::keySequence(QApplication::focusWidget(), key);
        // The focus has to be there as soon as the key is handled, while the selection is allowed
        // to follow; hence a plain check here and a polled one on the next line.
        QVERIFY(edit->hasFocus());
        QTRY_VERIFY(edit->hasSelectedText());
        // Selected after the focus was told, and so read once with its name.
        QCOMPARE(log.events, QStringList({ QStringLiteral("focus"), QStringLiteral("selection") }));
        // Read before the second window opens, because that window takes the activation and with
        // it the focus from this field.
        const QString text = edit->text();
        const QString selected = edit->selectedText();
        const int start = edit->selectionStart();
        const int cursor = edit->cursorPosition();

        // A line edit of no dialog of ours, focused for the same reason:
        // what Qt shows a sighted user.
        QWidget plain;
        auto *before = new QLineEdit(&plain);
        auto *reference = new QLineEdit(text, &plain);
        reference->move(0, before->sizeHint().height());
        // Puts the cursor away from the end, where a new line edit has it. Selecting everything
        // moves it to the end, so a correct final position shows that the focus change did it. A
        // text of one character leaves 0 as the other place.
        reference->setCursorPosition(edit->text().size() > 1 ? 1 : 0);
        plain.show();
        QVERIFY(QTest::qWaitForWindowActive(&plain));
        before->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(before->hasFocus());
        reference->setFocus(Qt::FocusReason(reason));
        QTRY_VERIFY(reference->hasFocus());
        // Confirms the yardstick first: Qt itself selects the whole text for this reason. Only
        // then does it mean something that the dialog's field has the same selection, start and
        // cursor.
        QCOMPARE(reference->selectedText(), text);
        QCOMPARE(selected, reference->selectedText());
        QCOMPARE(start, reference->selectionStart());
        QCOMPARE(cursor, reference->cursorPosition());
    });
}

void TestAccessibility::comboTextShouldFollowItsEntry()
{
    withView(DistributedPage, [](QDialog *dialog) {
        auto *combo = DialogTesting::find<QComboBox>(dialog, "defaultQueueComboDistributed");
        // With a single entry the Down key could not change anything, and the test would compare
        // the old text with itself.
        QVERIFY(combo->count() > 1);
        combo->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(combo->hasFocus());
        QTest::keyClick(combo, Qt::Key_Down);
        QAccessibleTextInterface *text =
                QAccessible::queryAccessibleInterface(combo)->textInterface();
        QCOMPARE(text->text(0, text->characterCount()), combo->currentText());
        // The entry is the list's selected one, and reads as selected text,
        // which a screen reader says as it comes.
        int start = -1, end = -1;
        QCOMPARE(text->selectionCount(), 1);
        text->selection(0, &start, &end);
        // The selection covers the entry from 0 to its length, with the end exclusive: an entry
        // "long" gives 0 and 4.
        QCOMPARE(qMakePair(start, end), qMakePair(0, int(combo->currentText().size())));
    });
}

void TestAccessibility::shortcutShouldCheckTheButtonBeforeItIsRead()
{
    Catalogue catalogue;
    QVERIFY(catalogue.install(QStringLiteral("en")));
    withView(AdvancedDialog, [](QDialog *dialog) {
        auto *now = DialogTesting::find<QRadioButton>(dialog, "startNowRadioAdvanced");
        auto *atTime = DialogTesting::find<QRadioButton>(dialog, "startAtTimeRadioAdvanced");
        now->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(now->hasFocus());
        QVERIFY(now->isChecked());
        // Qt gives the button the focus at once and checks it a moment
        // later; a screen reader asks its state as the focus arrives.
        QTest::keyClick(dialog, Qt::Key_A, Qt::AltModifier);
        // Deliberately not polled, and neither is the state on the next line: both must hold at
        // the moment the focus arrives. The interface thus reports the coming state ahead of
        // isChecked(), and the lines after the wait make sure that the two agree once the click is
        // done.
        QVERIFY(atTime->hasFocus());
        QVERIFY(QAccessible::queryAccessibleInterface(atTime)->state().checked);
        QTRY_VERIFY(atTime->isChecked());
        QVERIFY(QAccessible::queryAccessibleInterface(atTime)->state().checked);
        QVERIFY(!QAccessible::queryAccessibleInterface(now)->state().checked);
    });
}

void TestAccessibility::pageChangeShouldBeAnnounced()
{
    withView(LocalPage, [](QDialog *dialog) {
        auto *stack = dialog->findChild<QStackedWidget *>();
        QCOMPARE(QAccessible::queryAccessibleInterface(stack)->text(QAccessible::Name),
                 QStringLiteral("Local settings"));
        auto *local = DialogTesting::find<QRadioButton>(dialog, "localRadioButton");
        local->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(local->hasFocus());
        // An arrow key within a row of radio buttons moves the focus and the choice together, and
        // choosing the remote mode switches the page.
        QTest::keyClick(local, Qt::Key_Right);
        // The complete list is compared, so this also shows that the page visible on opening was
        // not announced.
        QTRY_COMPARE(Accessible::announced(dialog),
                     QStringList{ QStringLiteral("Remote settings") });
        QCOMPARE(QAccessible::queryAccessibleInterface(stack)->text(QAccessible::Name),
                 QStringLiteral("Remote settings"));
    });
}

void TestAccessibility::hostWidgetsShouldKeepQtsInterfaces()
{
    // The same kinds of widgets in a window of the host's own.
    QDialog window;
    auto *combo = new QComboBox(&window);
    combo->addItems({ QStringLiteral("one"), QStringLiteral("two") });
    auto *edit = new QLineEdit(QStringLiteral("text"), &window);
    auto *label = new QLabel(QStringLiteral("&Label"), &window);
    // Gives the combo box a labelled field's setup like the dialogs', so that a label alone is not
    // what brings in the different interface.
    label->setBuddy(combo);
    QAccessibleInterface *comboFace = QAccessible::queryAccessibleInterface(combo);
    QVERIFY(!comboFace->textInterface());
    int start = -1, end = -1;
    // For the four letters of "text", a single run of attributes would end at 4, as the fields of
    // the dialogs report it. An end of 3 shows that Qt's own interface still answers here.
    QAccessible::queryAccessibleInterface(edit)->textInterface()->attributes(3, &start, &end);
    QCOMPARE(end, 3);
    Q_UNUSED(label)
}

void TestAccessibility::dialogMadeWithoutAScreenReaderShouldSpeakOnceOneListens_data()
{
    QTest::addColumn<bool>("advanced");
    QTest::newRow("setup dialog") << false;
    QTest::newRow("advanced dialog") << true;
}

void TestAccessibility::dialogMadeWithoutAScreenReaderShouldSpeakOnceOneListens()
{
    QFETCH(bool, advanced);
    QAccessible::setActive(false);
    // Restores the setting when the function is left, including by a failed check, since the other
    // tests rely on the active state set in initTestCase().
    const auto listening = qScopeGuard([] { QAccessible::setActive(true); });
    std::unique_ptr<QDialog> dialog;
    if (advanced)
        dialog = std::make_unique<QelAdvancedSimSetup>();
    else
        dialog = std::make_unique<QelSimSetup>();
    // Qt made an interface of its own for the field as the form was built,
    // before the dialog took its widgets in.
    auto *field = dialog->findChild<QLineEdit *>(advanced ? "jobNameFieldAdvanced"
                                                          : "tempRemoteDirFieldDistributed");
    QVERIFY(field);
    field->setText(QStringLiteral("jonas"));

    // Switched on before the interface is asked for but after the dialog is complete, which is the
    // order when a screen reader starts late.
    QAccessible::setActive(true);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(field);
    QVERIFY(face && face->textInterface());
    // The text as one run of attributes, where Qt's own reports one a letter.
    int start = -1, end = -1;
    // Asked in the middle of "jonas", at offset 3, the run must still reach back to 0 and on to 5,
    // the length of the text.
    face->textInterface()->attributes(3, &start, &end);
    QCOMPARE(start, 0);
    QCOMPARE(end, 5);
}

void TestAccessibility::clusterRequestShouldBeHeard_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("during");
    // The announcements in order. For an answer that comes later, the first entry is what must be
    // heard before the answer is given, and the rest follows it.
    QTest::addColumn<QStringList>("heard");
    const QString waiting = QStringLiteral("Waiting for the cluster");
    QTest::newRow("host list, answered later") << 2 << "getHostListButtonPvm"
                                               << "ZedazoDeSetup_requestHostData"
                                               << "zedazo_deSetup_provideClusterHostData" << false
                                               << QStringList{ waiting, QStringLiteral("2 hosts") };
    // An answer that comes at once overtakes the wait, which is not said.
    QTest::newRow("host list, answered during the call")
            << 2 << "getHostListButtonPvm"
            << "ZedazoDeSetup_requestHostData"
            << "zedazo_deSetup_provideClusterHostData" << true
            << QStringList{ QStringLiteral("2 hosts") };
    QTest::newRow("queue list, answered later")
            << 3 << "getQueueListButtonDistributed"
            << "ZedazoDeSetup_requestQueueData"
            << "zedazo_deSetup_provideSimClusterQueuesData" << false
            << QStringList{ waiting, QStringLiteral("2 queues") };
    QTest::newRow("start, answered later")
            << 2 << "startButtonPvm"
            << "ZedazoDeSetup_startConsole"
            << "zedazo_deSetup_notifyClusterStarted" << false
            << QStringList{ waiting, QStringLiteral("The cluster has started") };
}

void TestAccessibility::clusterRequestShouldBeHeard()
{
    QFETCH(int, mode);
    QFETCH(QString, button);
    QFETCH(QString, function);
    QFETCH(QString, answer);
    QFETCH(bool, during);
    QFETCH(QStringList, heard);
    SetupList list;
    list.simulationMode = mode;
    FakeHost::command("zedazo_deSetup_call_dialog", { list.toRyx() });
    QelSimSetup *dialog = pluginDialog();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto *origin = DialogTesting::find<QPushButton>(dialog, qPrintable(button));
    // The plug-in's dialog is shared by the rows and may carry announcements from earlier ones.
    // With n of them before the press, `announced` returns the list from index n on, which is what
    // this request added.
    const QStringList before = Accessible::announced(dialog);
    const auto announced = [&] { return Accessible::announced(dialog).mid(before.size()); };
    const QByteArray command = answer.toLatin1();
    const auto giveAnswer = [&] { answerRequest(command); };
    if (during)
        host->answerDuring(function, [&](const auto &) { giveAnswer(); });
    origin->setFocus(Qt::TabFocusReason);
    QTest::keyClick(origin, Qt::Key_Space);
    QCOMPARE(host->count(function), 1);
    if (!during) {
        QVERIFY(!dialog->isEnabled());
        // The wait must have been announced before the answer is given, because an answer that
        // overtakes it suppresses it. Polling lets the event loop run so that the delayed
        // announcement can come.
        QTRY_COMPARE(announced(), heard.mid(0, 1));
        giveAnswer();
    }
    QTRY_COMPARE(announced(), heard);
    QCOMPARE(focusIn(dialog), describe(origin));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
