// SPDX-License-Identifier: BSD-3-Clause
// Both dialogs as people with other fonts, languages and sites open them: a
// larger application font, names of fifty letters, the German catalogue,
// right-to-left layout (and, in the run under QT_SCALE_FACTOR=2, a scaled
// screen). Every text shows whole when a dialog opens and after the window
// was shrunk as far as it goes; every field is at least as wide as it asks
// when the dialog opens; a combo shows its entry whole or its beginning
// ended by "…". Entries of any length keep the window's size bounded and
// reach the host whole.

#include "exports.h"
#include "fakehost.h"
#include "qeladvancedsimsetup.h"
#include "qelsimdlgsplugin.h"
#include "qelsimsetup.h"
#include "setuplist.h"
#include "textfit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

class Registry : public RyxRegistry
{
public:
    int addCommandKind(const char *) override { return 1; }
    int addLanguage(const char *) override { return 1; }
};

const QChar ellipsis(0x2026);
// The sizes the forms give the dialogs.
const QSize setupFormSize(545, 470);
const QSize advancedFormSize(567, 557);

// Records the text each combo box's label is drawn with and the room it is
// drawn in, as the style gets them.
class RecordingStyle : public QProxyStyle
{
public:
    struct Label
    {
        QString text;
        int room = 0;
        QFont font;
    };

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_ComboBoxLabel) {
            if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
                const QRect field =
                        subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget);
                labels.insert(widget, { combo->currentText, field.width() - 2, widget->font() });
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    mutable QHash<const QWidget *, Label> labels;
};

// What a row of the table opens.
enum class Opened { Local = 1, Remote = 2, Distributed = 3, DaemonHost = 4, Advanced = 5 };

struct Condition
{
    Opened opened = Opened::Remote;
    qreal fontScale = 1;
    bool longNames = false;
    bool german = false;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

QString letters(const QString &start, int count)
{
    QString text = start;
    while (text.size() < count)
        text += QStringLiteral("abcdefghij").at(text.size() % 10);
    return text;
}

SetupList listFor(const Condition &condition)
{
    SetupList list;
    list.simulationMode = condition.opened == Opened::Advanced ? 3 : int(condition.opened);
    if (condition.longNames) {
        list.remoteHostList = QStringList{ letters(QStringLiteral("node01-"), 50),
                                           letters(QStringLiteral("node02-"), 50) };
        list.remoteHost = list.remoteHostList.at(1);
        list.queueList = QStringList{ letters(QStringLiteral("short-"), 50),
                                      letters(QStringLiteral("long-"), 50) };
        list.queue = list.queueList.at(1);
        list.submitHostPort = letters(QStringLiteral("submit01-"), 50);
        list.jobName = letters(QStringLiteral("tran_sweep-"), 50);
    }
    return list;
}

// The width `text` takes drawn in `font`, its mnemonic marker left out.
int textWidth(const QFont &font, const QString &text)
{
    return QFontMetrics(font).size(Qt::TextShowMnemonic, text).width();
}

// `rect` of `widget` as far as the widgets around it let it show.
QRect unclipped(const QWidget *widget, QRect rect)
{
    QPoint offset; // where the widget's origin is in the ancestor's coordinates
    for (const QWidget *w = widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        rect &= QRect(-offset, w->parentWidget()->size());
    }
    return rect;
}

// The widgets whose text is cut, each with what it has and needs.
QStringList cutTexts(QWidget *dialog, bool fieldsToo)
{
    QStringList cut;
    // `needs` -1: the width of `text` in the widget's font.
    const auto check = [&](const QWidget *widget, const QString &text, QRect room, int needs = -1) {
        if (text.trimmed().isEmpty())
            return;
        if (needs < 0)
            needs = textWidth(widget->font(), text);
        room = unclipped(widget, room);
        if (room.width() < needs)
            cut << QStringLiteral("%1 \"%2\": %3 of %4 px")
                            .arg(widget->objectName(), text)
                            .arg(room.width())
                            .arg(needs);
    };
    const QList<QWidget *> widgets = dialog->findChildren<QWidget *>();
    for (const QWidget *widget : widgets) {
        if (!widget->isVisible())
            continue;
        QStyle *style = widget->style();
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            check(label, label->text(),
                  label->contentsRect().adjusted(label->margin(), 0, -label->margin(), 0));
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            // Where the style draws the text of a check box, radio button
            // or push button.
            const QStyle::SubElement contents = qobject_cast<const QCheckBox *>(button)
                    ? QStyle::SE_CheckBoxContents
                    : qobject_cast<const QRadioButton *>(button) ? QStyle::SE_RadioButtonContents
                                                                 : QStyle::SE_PushButtonContents;
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            check(button, button->text(), style->subElementRect(contents, &option, button));
        } else if (const auto *group = qobject_cast<const QGroupBox *>(widget)) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            // The style sizes the title for the font it draws it in.
            const QRect title = style->subControlRect(QStyle::CC_GroupBox, &option,
                                                      QStyle::SC_GroupBoxLabel, group);
            check(group, group->title(), title & group->rect(), title.width());
        } else if (const auto *field = qobject_cast<const QLineEdit *>(widget)) {
            if (fieldsToo && field->width() < field->sizeHint().width())
                cut << QStringLiteral("%1: %2 px wide, asks %3")
                                .arg(field->objectName())
                                .arg(field->width())
                                .arg(field->sizeHint().width());
        }
    }
    return cut;
}

// What the combos show that is neither their whole entry nor its beginning
// ended by "…" within their room.
QStringList cutCombos(QWidget *dialog, const RecordingStyle &style)
{
    QStringList cut;
    const QList<QComboBox *> combos = dialog->findChildren<QComboBox *>();
    for (const QComboBox *combo : combos) {
        if (!combo->isVisible() || combo->currentText().isEmpty())
            continue;
        if (!style.labels.contains(combo)) {
            cut << combo->objectName() + QStringLiteral(": not drawn");
            continue;
        }
        const RecordingStyle::Label label = style.labels.value(combo);
        const QString whole = combo->currentText();
        const bool itself = label.text == whole;
        const bool beginning = label.text.endsWith(ellipsis)
                && whole.startsWith(label.text.chopped(1)) && label.text.size() > 1;
        // Qt's text widths are fixed-point numbers that overflow for texts
        // of millions of letters; none that long fits a combo.
        constexpr int measurable = 100000;
        const int width = label.text.size() > measurable
                ? std::numeric_limits<int>::max()
                : QFontMetrics(label.font).horizontalAdvance(label.text);
        if ((!itself && !beginning) || width > label.room)
            cut << QStringLiteral("%1 shows \"%2\" (%3 px) in %4 px")
                            .arg(combo->objectName(), label.text.left(80))
                            .arg(width)
                            .arg(label.room);
    }
    return cut;
}

// Why `dialog` could not open at the size it asks for: the windowing system
// held it within a screen too small (Windows does, as under Wine on a
// screen of 1280 pixels scaled by two); empty when it could.
QString heldByTheScreen(const QDialog *dialog, const QSize &formSize)
{
    const QSize wanted(std::max(formSize.width(), dialog->sizeHint().width()), formSize.height());
    const QScreen *screen = dialog->screen();
    if (!screen || (dialog->width() >= wanted.width() && dialog->height() >= wanted.height()))
        return QString();
    const QSize room = screen->availableGeometry().size();
    const QSize frame = dialog->frameGeometry().size();
    constexpr int slack = 16;
    if (frame.width() < room.width() - slack && frame.height() < room.height() - slack)
        return QString();
    return QStringLiteral("the screen's %1x%2 hold the dialog at %3x%4 where it asks %5x%6")
            .arg(room.width())
            .arg(room.height())
            .arg(dialog->width())
            .arg(dialog->height())
            .arg(wanted.width())
            .arg(wanted.height());
}

} // namespace

Q_DECLARE_METATYPE(Opened)
Q_DECLARE_METATYPE(Condition)

class TestLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textsShouldShowWholeUnderEveryCondition_data();
    void textsShouldShowWholeUnderEveryCondition();
    void dialogShouldOpenAtTheLargerOfFormAndContents_data();
    void dialogShouldOpenAtTheLargerOfFormAndContents();
    void widerWindowShouldWidenItsFields_data();
    void widerWindowShouldWidenItsFields();
    void fieldShouldShowTheBeginningOfALongText_data();
    void fieldShouldShowTheBeginningOfALongText();
    void fieldShouldShowTheBeginningOnceItsTextNoLongerFits_data();
    void fieldShouldShowTheBeginningOnceItsTextNoLongerFits();
    void longEntryShouldKeepTheWindowBoundedAndReachTheHostWhole_data();
    void longEntryShouldKeepTheWindowBoundedAndReachTheHostWhole();
    void comboShouldAskRoomForItsLettersWhateverItsEntries_data();
    void comboShouldAskRoomForItsLettersWhateverItsEntries();
    void comboListShouldOpenAndChooseByKeyboard_data();
    void comboListShouldOpenAndChooseByKeyboard();
    void hiddenTextShouldBeFittedAsItShows();
    void elidedTextShouldBeABeginningWithinTheWidth_data();
    void elidedTextShouldBeABeginningWithinTheWidth();

private:
    // Opens the dialog of `condition` with the font, catalogue and direction
    // it names; null (with a failure) when it did not open.
    QDialog *open(const Condition &condition);
    // A setup dialog of the row's own (not the plug-in's), loaded with
    // `list` and shown.
    QelSimSetup *showOwnSetup(const SetupList &list);

    Registry registry;
    RecordingStyle *style = nullptr; // the application's, which owns it
    QTranslator german;
    QFont applicationFont;
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<QDialog> own; // the dialog a row opened
};

void TestLayout::initTestCase()
{
    QVERIFY2(
            german.load(QStringLiteral("qelsimdlgs33_de"), QStringLiteral(QELSIM_TRANSLATIONS_DIR)),
            QELSIM_TRANSLATIONS_DIR);
    style = new RecordingStyle;
    QApplication::setStyle(style);
    applicationFont = QApplication::font();
    RegisterLibraryContents(&registry);
    QVERIFY(qelSimDlgsPlugin);
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    if (!scale.isEmpty())
        QCOMPARE(qApp->devicePixelRatio(), qreal(scale.toDouble()));
}

void TestLayout::init()
{
    host = std::make_unique<FakeHost>();
}

void TestLayout::cleanup()
{
    own.reset();
    qelSimDlgsPlugin->simSetupDialog()->hide();
    QCoreApplication::removeTranslator(&german);
    QApplication::setFont(applicationFont);
    QApplication::setLayoutDirection(Qt::LeftToRight);
    host.reset();
}

QDialog *TestLayout::open(const Condition &condition)
{
    if (condition.german)
        QCoreApplication::installTranslator(&german);
    QApplication::setLayoutDirection(condition.direction);
    QFont font = applicationFont;
    font.setPointSizeF(applicationFont.pointSizeF() * condition.fontScale);
    QApplication::setFont(font);
    const SetupList list = listFor(condition);
    // Made after the font, catalogue and direction are set, as a host makes
    // its dialogs once it has set them.
    if (condition.opened == Opened::Advanced) {
        auto *advanced = new QelAdvancedSimSetup;
        own.reset(advanced);
        advanced->loadFromRyxInvokeArgs(list.toRyx());
    } else {
        auto *setup = new QelSimSetup;
        own.reset(setup);
        setup->loadFromRyxInvokeArgs(list.toRyx());
    }
    QDialog *dialog = own.get();
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    style->labels.clear();
    dialog->grab();
    return dialog;
}

QelSimSetup *TestLayout::showOwnSetup(const SetupList &list)
{
    auto *setup = new QelSimSetup;
    own.reset(setup);
    setup->loadFromRyxInvokeArgs(list.toRyx());
    setup->show();
    return setup;
}

void TestLayout::textsShouldShowWholeUnderEveryCondition_data()
{
    QTest::addColumn<Condition>("condition");
    const std::pair<Opened, const char *> dialogs[] = {
        { Opened::Local, "local" },
        { Opened::Remote, "remote" },
        { Opened::Distributed, "distributed" },
        { Opened::DaemonHost, "daemon host" },
        { Opened::Advanced, "advanced" },
    };
    for (const auto &[opened, name] : dialogs) {
        for (const qreal scale : { 1.0, 1.75 }) {
            for (const bool longNames : { false, true }) {
                for (const bool german : { false, true }) {
                    for (const Qt::LayoutDirection direction :
                         { Qt::LeftToRight, Qt::RightToLeft }) {
                        const Condition condition{ opened, scale, longNames, german, direction };
                        QTest::addRow("%s, font %.2fx, %s names, %s, %s", name, scale,
                                      longNames ? "long" : "short", german ? "de" : "en",
                                      direction == Qt::LeftToRight ? "ltr" : "rtl")
                                << condition;
                    }
                }
            }
        }
    }
}

void TestLayout::textsShouldShowWholeUnderEveryCondition()
{
    QFETCH(Condition, condition);
    QDialog *dialog = open(condition);
    QVERIFY(dialog);
    const QString held = heldByTheScreen(
            dialog, condition.opened == Opened::Advanced ? advancedFormSize : setupFormSize);
    if (!held.isEmpty())
        QSKIP(qPrintable(held));
    QStringList faults = cutTexts(dialog, true) + cutCombos(dialog, *style);
    QVERIFY2(faults.isEmpty(),
             qPrintable(
                     QStringLiteral("opened at %1x%2:\n").arg(dialog->width()).arg(dialog->height())
                     + faults.join(QLatin1Char('\n'))));

    // Shrunk as far as the window lets itself be shrunk, the fields may be
    // narrower, the texts not.
    dialog->resize(1, 1);
    QCoreApplication::processEvents();
    style->labels.clear();
    dialog->grab();
    faults = cutTexts(dialog, false) + cutCombos(dialog, *style);
    QVERIFY2(faults.isEmpty(),
             qPrintable(
                     QStringLiteral("shrunk to %1x%2:\n").arg(dialog->width()).arg(dialog->height())
                     + faults.join(QLatin1Char('\n'))));
}

void TestLayout::dialogShouldOpenAtTheLargerOfFormAndContents_data()
{
    QTest::addColumn<Opened>("opened");
    QTest::addColumn<qreal>("fontScale");
    QTest::addColumn<QSize>("formSize");
    QTest::newRow("setup, remote") << Opened::Remote << 1.0 << setupFormSize;
    QTest::newRow("setup, local") << Opened::Local << 1.0 << setupFormSize;
    QTest::newRow("advanced") << Opened::Advanced << 1.0 << advancedFormSize;
    QTest::newRow("setup, distributed, font 1.75x") << Opened::Distributed << 1.75 << setupFormSize;
    QTest::newRow("advanced, font 1.75x") << Opened::Advanced << 1.75 << advancedFormSize;
}

void TestLayout::dialogShouldOpenAtTheLargerOfFormAndContents()
{
    QFETCH(Opened, opened);
    QFETCH(qreal, fontScale);
    QFETCH(QSize, formSize);
    Condition condition;
    condition.opened = opened;
    condition.fontScale = fontScale;
    QDialog *dialog = open(condition);
    QVERIFY(dialog);
    const QString held = heldByTheScreen(dialog, formSize);
    if (!held.isEmpty())
        QSKIP(qPrintable(held));
    // As large as the form, and as wide as its fields ask where that is
    // wider (a platform's font may be).
    const QSize hint = dialog->sizeHint();
    QVERIFY2(dialog->width() >= std::max(formSize.width(), hint.width()),
             qPrintable(QStringLiteral("%1 px wide, the fields ask %2")
                                .arg(dialog->width())
                                .arg(hint.width())));
    QVERIFY(dialog->height() >= formSize.height());
    // Where the form's size holds all, it is the size the dialog opens at.
    if (hint.width() <= formSize.width() && dialog->minimumHeight() <= formSize.height())
        QCOMPARE(dialog->size(), formSize);
}

void TestLayout::widerWindowShouldWidenItsFields_data()
{
    QTest::addColumn<Opened>("opened");
    QTest::newRow("setup, remote") << Opened::Remote;
    QTest::newRow("setup, distributed") << Opened::Distributed;
    QTest::newRow("setup, daemon host") << Opened::DaemonHost;
    QTest::newRow("advanced") << Opened::Advanced;
}

void TestLayout::widerWindowShouldWidenItsFields()
{
    QFETCH(Opened, opened);
    Condition condition;
    condition.opened = opened;
    QDialog *dialog = open(condition);
    QVERIFY(dialog);
    QHash<const QWidget *, int> widths;
    const QList<QWidget *> widgets = dialog->findChildren<QWidget *>();
    for (const QWidget *widget : widgets) {
        if (widget->isVisible()
            && (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget)))
            widths.insert(widget, widget->width());
    }
    QVERIFY(!widths.isEmpty());
    constexpr int more = 200;
    dialog->resize(dialog->width() + more, dialog->height());
    QCoreApplication::processEvents();
    QStringList narrow;
    for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
        // Each field gets a good part of the room, the one beside another
        // field at least a fifth.
        if (it.key()->width() < it.value() + more / 5)
            narrow << QStringLiteral("%1: %2 px, was %3")
                              .arg(it.key()->objectName())
                              .arg(it.key()->width())
                              .arg(it.value());
    }
    QVERIFY2(narrow.isEmpty(), qPrintable(narrow.join(QLatin1Char('\n'))));
}

void TestLayout::fieldShouldShowTheBeginningOfALongText_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("the field the focus goes to, its text selected")
            << "tempRemoteDirFieldDistributed";
    QTest::newRow("a field further down") << "submitHostPortFieldDistributed";
}

void TestLayout::fieldShouldShowTheBeginningOfALongText()
{
    QFETCH(QString, name);
    SetupList list;
    list.simulationMode = 3;
    list.tempRemoteDirDistributed = letters(QStringLiteral("/cluster/anna/"), 400);
    list.submitHostPort = letters(QStringLiteral("submit01."), 400);
    FakeHost::command("zedazo_deSetup_call_dialog", { list.toRyx() });
    QelSimSetup *setup = qelSimDlgsPlugin->simSetupDialog();
    QVERIFY(QTest::qWaitForWindowExposed(setup));
    auto *field = setup->findChild<QLineEdit *>(name);
    QVERIFY(field);
    QCOMPARE(field->text().size(), 400);
    QCOMPARE(field->cursorPosition(), 0);
    if (field->hasFocus())
        QCOMPARE(field->selectedText(), field->text());
    // The cursor then goes where the person clicks.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 2, field->height() / 2));
    QVERIFY(field->cursorPosition() > 0);
    QVERIFY(!field->hasSelectedText());
}

void TestLayout::fieldShouldShowTheBeginningOnceItsTextNoLongerFits_data()
{
    QTest::addColumn<bool>("largerFont");
    QTest::addColumn<bool>("clicked");
    QTest::newRow("the window shrunk") << false << false;
    QTest::newRow("a larger font") << true << false;
    QTest::newRow("the window shrunk after a click placed the cursor") << false << true;
}

void TestLayout::fieldShouldShowTheBeginningOnceItsTextNoLongerFits()
{
    QFETCH(bool, largerFont);
    QFETCH(bool, clicked);
    SetupList list;
    list.simulationMode = 3;
    FakeHost::command("zedazo_deSetup_call_dialog", { list.toRyx() });
    QelSimSetup *setup = qelSimDlgsPlugin->simSetupDialog();
    QVERIFY(QTest::qWaitForWindowExposed(setup));
    const QSize opened = setup->size();
    const auto restore = qScopeGuard([setup, opened] { setup->resize(opened); });
    auto *field = setup->findChild<QLineEdit *>(QStringLiteral("submitHostPortFieldDistributed"));
    QVERIFY(field);
    // A text that fills the field but for a few pixels as the dialog shows
    // it, loaded into the shown dialog.
    QString text = QStringLiteral("submit01.");
    while (field->fontMetrics().horizontalAdvance(text + QLatin1Char('x')) < field->width() - 16)
        text += QLatin1Char('x');
    list.submitHostPort = text;
    FakeHost::command("zedazo_deSetup_call_dialog", { list.toRyx() });
    QCOMPARE(field->text(), text);
    int placed = 0;
    if (clicked) {
        QTest::mouseClick(field, Qt::LeftButton, {},
                          QPoint(field->width() / 3, field->height() / 2));
        placed = field->cursorPosition();
        QVERIFY(placed > 0 && placed < text.size());
    }

    if (largerFont) {
        QFont font = applicationFont;
        font.setPointSizeF(applicationFont.pointSizeF() * 3);
        QApplication::setFont(font);
    } else {
        setup->resize(setup->minimumSize());
    }
    QTRY_VERIFY2(field->fontMetrics().horizontalAdvance(text) > field->width(),
                 qPrintable(QStringLiteral("%1 px of text in a field of %2 px")
                                    .arg(field->fontMetrics().horizontalAdvance(text))
                                    .arg(field->width())));
    // Shown from the beginning, unless the person put the cursor elsewhere.
    QCOMPARE(field->cursorPosition(), placed);
}

void TestLayout::longEntryShouldKeepTheWindowBoundedAndReachTheHostWhole_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("in the settings list") << 0;
    QTest::newRow("in the settings list of a dialog shown the first time") << 1;
    QTest::newRow("in a queue reply") << 2;
}

void TestLayout::longEntryShouldKeepTheWindowBoundedAndReachTheHostWhole()
{
    QFETCH(int, way);
    const QString huge = letters(QStringLiteral("queue-"), 10 * 1024 * 1024);
    SetupList list;
    list.simulationMode = 3;
    QelSimSetup *setup = qelSimDlgsPlugin->simSetupDialog();
    FakeHost::command("zedazo_deSetup_call_dialog", { list.toRyx() });
    QVERIFY(QTest::qWaitForWindowExposed(setup));
    QSize before = setup->size();
    if (way == 2) {
        host->answerDuring(QStringLiteral("ZedazoDeSetup_requestQueueData"), [&](const auto &) {
            FakeHost::command("zedazo_deSetup_provideSimClusterQueuesData",
                              { textList({ huge, QStringLiteral("short") }) });
        });
        auto *get =
                setup->findChild<QPushButton *>(QStringLiteral("getQueueListButtonDistributed"));
        QVERIFY(get);
        get->click();
    } else {
        list.queueList = QStringList{ QStringLiteral("short"), huge };
        list.queue = huge;
        if (way == 1) {
            // A combo sized by its entries takes their width when first
            // shown: against a dialog shown the first time with short ones.
            setup->hide();
            {
                SetupList shortNames;
                shortNames.simulationMode = 3;
                QelSimSetup plain;
                plain.loadFromRyxInvokeArgs(shortNames.toRyx());
                plain.show();
                QVERIFY(QTest::qWaitForWindowExposed(&plain));
                before = plain.size();
            }
            setup = showOwnSetup(list);
        } else {
            FakeHost::command("zedazo_deSetup_call_dialog", { list.toRyx() });
        }
        QVERIFY(QTest::qWaitForWindowExposed(setup));
    }
    auto *queues = setup->findChild<QComboBox *>(QStringLiteral("defaultQueueComboDistributed"));
    QVERIFY(queues);
    QCOMPARE(queues->currentText().size(), huge.size());
    style->labels.clear();
    setup->grab();
    QCOMPARE(setup->size(), before);
    const QStringList cut = cutCombos(setup, *style);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));

    QTest::mouseClick(setup->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
                              ->button(QDialogButtonBox::Apply),
                      Qt::LeftButton);
    const QList<SetupList> saved = host->saved();
    QCOMPARE(saved.size(), 1);
    QVERIFY(saved[0].queue == huge);
    QVERIFY(saved[0].queueList.contains(huge));
}

void TestLayout::comboShouldAskRoomForItsLettersWhateverItsEntries_data()
{
    // What comes after a long queue name reached the combo: the moments the
    // combo measures its entries again.
    QTest::addColumn<QString>("then");
    QTest::newRow("a reply into the shown dialog, then a larger font") << "font";
    QTest::newRow("a reply into the shown dialog, then another style") << "style";
    QTest::newRow("the settings list, then the queue's page shown the first time") << "page";
}

void TestLayout::comboShouldAskRoomForItsLettersWhateverItsEntries()
{
    QFETCH(QString, then);
    // Long enough to widen any combo sized by its entries, short enough to
    // fail quickly where one is.
    const QString longName = letters(QStringLiteral("queue-"), 2000);
    SetupList list;
    list.simulationMode = then == QLatin1String("page") ? 1 : 3;
    if (then == QLatin1String("page")) {
        list.queueList = QStringList{ QStringLiteral("short"), longName };
        list.queue = longName;
    }
    // The host's replies go to the plug-in's dialog; a page shown the first
    // time needs a dialog of its own.
    QelSimSetup *setup = qelSimDlgsPlugin->simSetupDialog();
    if (then == QLatin1String("page"))
        setup = showOwnSetup(list);
    else
        FakeHost::command("zedazo_deSetup_call_dialog", { list.toRyx() });
    QVERIFY(QTest::qWaitForWindowExposed(setup));
    auto *queues = setup->findChild<QComboBox *>(QStringLiteral("defaultQueueComboDistributed"));
    QVERIFY(queues);
    std::unique_ptr<QStyle> otherStyle;
    const auto restore = qScopeGuard([queues] { queues->setStyle(nullptr); });
    if (then == QLatin1String("page")) {
        QVERIFY(!queues->isVisible());
        setup->findChild<QRadioButton *>(QStringLiteral("distributedRadioButton"))->click();
        QVERIFY(queues->isVisible());
    } else {
        host->answerDuring(QStringLiteral("ZedazoDeSetup_requestQueueData"), [&](const auto &) {
            FakeHost::command("zedazo_deSetup_provideSimClusterQueuesData",
                              { textList({ QStringLiteral("short"), longName }) });
        });
        setup->findChild<QPushButton *>(QStringLiteral("getQueueListButtonDistributed"))->click();
        QCOMPARE(queues->count(), 2);
        queues->setCurrentIndex(1);
        if (then == QLatin1String("font")) {
            QFont font = applicationFont;
            font.setPointSizeF(applicationFont.pointSizeF() * 1.5);
            QApplication::setFont(font);
        } else {
            otherStyle.reset(QStyleFactory::create(QStringLiteral("Windows")));
            QVERIFY(otherStyle);
            queues->setStyle(otherStyle.get());
        }
    }
    QCoreApplication::processEvents();
    QCOMPARE(queues->currentText(), longName);
    // What a combo of short entries asks in the same font and style: the
    // room for its letters. Asking more than the 4 px QComboBox's bound
    // keeps for an icon is asking room for an entry.
    QComboBox probe;
    probe.setFont(queues->font());
    probe.setStyle(queues->style());
    DialogCommon::elideLongEntries(&probe);
    probe.addItem(QStringLiteral("short"));
    QVERIFY2(queues->sizeHint().width() <= probe.sizeHint().width() + 4,
             qPrintable(QStringLiteral("asks %1 px, room for its letters %2")
                                .arg(queues->sizeHint().width())
                                .arg(probe.sizeHint().width())));
    if (otherStyle)
        return; // the recording style does not draw it
    style->labels.clear();
    setup->grab();
    const QStringList cut = cutCombos(setup, *style);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestLayout::comboListShouldOpenAndChooseByKeyboard_data()
{
    // A combo of few short entries builds its list only when it opens; one
    // of many or of a long entry has built it when first shown.
    QTest::addColumn<QStringList>("queues");
    QTest::newRow("three short names") << QStringList{ "day", "night", "gpu" };
    QStringList many;
    for (int i = 0; i < 65; ++i)
        many << QStringLiteral("queue%1").arg(i);
    QTest::newRow("65 names") << many;
    QTest::newRow("a name wider than the combo")
            << QStringList{ "day", letters(QStringLiteral("night-"), 300), "gpu" };
}

void TestLayout::comboListShouldOpenAndChooseByKeyboard()
{
    QFETCH(QStringList, queues);
    SetupList list;
    list.simulationMode = 3;
    list.queueList = queues;
    list.queue = queues.at(0);
    QelSimSetup *setup = showOwnSetup(list);
    QVERIFY(QTest::qWaitForWindowExposed(setup));
    setup->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(setup));
    auto *combo = setup->findChild<QComboBox *>(QStringLiteral("defaultQueueComboDistributed"));
    QVERIFY(combo);
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(combo->view()->isVisible());
    QCOMPARE(combo->view()->model()->rowCount(), queues.size());
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QTRY_VERIFY(!combo->view()->isVisible());
    QCOMPARE(combo->currentText(), queues.at(1));

    QTest::mouseClick(setup->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
                              ->button(QDialogButtonBox::Apply),
                      Qt::LeftButton);
    const QList<SetupList> saved = host->saved();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved[0].queue, queues.at(1));
}

void TestLayout::hiddenTextShouldBeFittedAsItShows()
{
    // The form's minimum of the label is narrower than its text at this
    // font, and the dialog hides the label when it loads.
    Condition condition;
    condition.opened = Opened::Advanced;
    condition.fontScale = 1.75;
    QDialog *dialog = open(condition);
    QVERIFY(dialog);
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("shellCmdAtFinishLabelAdvanced"));
    QVERIFY(label);
    QVERIFY(label->isHidden());
    QVERIFY(textWidth(label->font(), label->text()) > label->minimumWidth());
    label->show();
    // However short of room its row runs, the label keeps its text's width.
    QVERIFY2(label->minimumWidth() >= textWidth(label->font(), label->text()),
             qPrintable(QStringLiteral("at least %1 px for %2 px of text")
                                .arg(label->minimumWidth())
                                .arg(textWidth(label->font(), label->text()))));
    dialog->resize(1, 1);
    QCoreApplication::processEvents();
    const QStringList cut = cutTexts(dialog, false);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestLayout::elidedTextShouldBeABeginningWithinTheWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("whole");
    QTest::newRow("fits") << QStringLiteral("node01") << 200 << true;
    QTest::newRow("too long") << letters(QStringLiteral("node01-"), 60) << 100 << false;
    QTest::newRow("a million letters") << letters(QStringLiteral("q"), 1000000) << 150 << false;
    QTest::newRow("marks that take no room after the first letters")
            << QStringLiteral("ab") + QString(100000, QChar(0x0301)) << 150 << false;
    QTest::newRow("a long text cut between a surrogate pair")
            << QString(599, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + "b" << 100
            << false;
}

void TestLayout::elidedTextShouldBeABeginningWithinTheWidth()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, whole);
    const QFontMetrics metrics(QApplication::font());
    const QString shown = DialogCommon::elidedToWidth(text, metrics, width);
    QVERIFY(metrics.horizontalAdvance(shown) <= width);
    if (whole) {
        QCOMPARE(shown, text);
        return;
    }
    QVERIFY2(shown.endsWith(ellipsis), qPrintable(shown.left(80)));
    QVERIFY(text.startsWith(shown.chopped(1)));
    const QString beginning = shown.chopped(1);
    QVERIFY(!beginning.isEmpty() && !beginning.at(beginning.size() - 1).isHighSurrogate());
}

int main(int argc, char *argv[])
{
    // Headless unless the run names a platform (the Windows leg does).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestLayout test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_layout.moc"
