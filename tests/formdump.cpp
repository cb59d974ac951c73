// SPDX-License-Identifier: BSD-3-Clause
#include "formdump.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMetaEnum>
#include <QStackedWidget>
#include <QTextStream>
#include <QWidget>

#include <vector>

namespace FormDump {

namespace {

// Escapes the text so that a widget's line stays one line: "a", a line break and "b" come out as
// "a\nb" with a backslash and an n. The line diff and readLines() rely on this.
QString quoted(const QString &text)
{
    QString escaped = text;
    // Backslashes go first; done later, this would double the ones that the next two replacements
    // add.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString policyName(QSizePolicy::Policy policy)
{
    const QMetaEnum meta = QMetaEnum::fromType<QSizePolicy::Policy>();
    return QString::fromLatin1(meta.valueToKey(policy));
}

// Gives for example "policy=Preferred/Fixed stretch=1,0". The stretch part appears as soon as one
// of the two factors is not zero, and then shows both.
QString policyOf(const QSizePolicy &policy)
{
    QString text = QStringLiteral("policy=%1/%2")
                           .arg(policyName(policy.horizontalPolicy()),
                                policyName(policy.verticalPolicy()));
    if (policy.horizontalStretch() || policy.verticalStretch())
        text += QStringLiteral(" stretch=%1,%2")
                        .arg(policy.horizontalStretch())
                        .arg(policy.verticalStretch());
    return text;
}

QString sizeOf(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The layout that holds `item` (a widget or a layout) and its place there:
// "#index" in a box layout, "@row,column" (with its span when larger) in a grid.
QString placeIn(QLayout *layout, int index)
{
    // The place starts with the layout's name, so an item of a grid named "grid" in row 0, column
    // 1, two columns wide, reads "grid@0,1+1x2".
    QString place = layout->objectName();
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        int row, column, rowSpan, columnSpan;
        // The index counts the grid's items, not its cells, so the grid itself has to be asked for
        // the row and column.
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        place += QStringLiteral("@%1,%2").arg(row).arg(column);
        if (rowSpan != 1 || columnSpan != 1)
            place += QStringLiteral("+%1x%2").arg(rowSpan).arg(columnSpan);
    } else {
        place += QStringLiteral("#%1").arg(index);
        if (auto *box = qobject_cast<QBoxLayout *>(layout); box && box->stretch(index))
            place += QStringLiteral(" itemStretch=%1").arg(box->stretch(index));
    }
    // The flags are written in hexadecimal: Qt::AlignCenter gives "itemAlign=0x84". An item
    // without an alignment adds nothing.
    if (QLayoutItem *item = layout->itemAt(index); item && item->alignment())
        place += QStringLiteral(" itemAlign=0x%1").arg(int(item->alignment()), 0, 16);
    return place;
}

// Where a widget or layout sits among the named layouts of its widget.
QString layoutPlace(const QObject *object, const QWidget *carrier)
{
    if (!carrier)
        return QString();
    // findChildren() searches the whole tree below the carrier, so it also finds layouts that
    // belong to nested widgets. The parentWidget() check drops those, and unnamed layouts are
    // passed over because they have no name to report.
    for (QLayout *layout : carrier->findChildren<QLayout *>()) {
        if (layout->objectName().isEmpty() || layout->parentWidget() != carrier)
            continue;
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->widget() == object || item->layout() == object)
                return placeIn(layout, i);
        }
    }
    // An empty result means that no named layout holds the object; widgetLine() then falls back to
    // a page number or a position.
    return QString();
}

// The place of each of the form's own widgets that take the focus in the
// form's focus chain, counted from 1 at the form. A row of radio buttons
// keeps its places, though Tab stops only at its checked button.
using TabChain = QHash<const QWidget *, int>;

// Walks the focus chain, which is a ring through the widgets of the window, until it is back at
// the form. Numbers are given only to widgets that pass the filter, so they run on without gaps
// past labels and inner parts.
TabChain tabChainOf(const QWidget *form)
{
    TabChain chain;
    int place = 0;
    for (const QWidget *widget = form->nextInFocusChain(); widget && widget != form;
         widget = widget->nextInFocusChain()) {
        // The place goes up only inside the insert, so a widget that is skipped uses up no number.
        if (widget->focusPolicy() != Qt::NoFocus && !widget->objectName().isEmpty()
            && !widget->objectName().startsWith(QLatin1String("qt_")))
            chain.insert(widget, ++place);
    }
    return chain;
}

// Appends exactly one line for the widget, with its parts in a fixed order, since compare()
// matches lines as whole strings. Values at their default are mostly left out, so that a line
// shows what the form sets. The form itself gets its title and size in place of a parent and a
// position.
void widgetLine(const QWidget *widget, const QWidget *form, const TabChain &chain, QStringList *out)
{
    QStringList parts{ widget->objectName(),
                       QString::fromLatin1(widget->metaObject()->className()) };
    const QWidget *parent = widget->parentWidget();
    if (widget != form) {
        parts << QStringLiteral("parent=") + (parent ? parent->objectName() : QString());
        const QString place = layoutPlace(widget, parent);
        // Without a named layout, a page of a stacked widget is told by its index, and any other
        // widget by its coordinates in the parent.
        if (!place.isEmpty())
            parts << QStringLiteral("in=") + place;
        else if (auto *stack = qobject_cast<const QStackedWidget *>(parent))
            parts << QStringLiteral("page=%1").arg(stack->indexOf(const_cast<QWidget *>(widget)));
        else
            parts << QStringLiteral("pos=%1,%2").arg(widget->x()).arg(widget->y());
    } else {
        parts << QStringLiteral("title=") + quoted(widget->windowTitle())
              << QStringLiteral("size=") + sizeOf(widget->size());
    }

    // At most one of these branches runs; a widget of another class gets just the common parts
    // that follow.
    if (auto *label = qobject_cast<const QLabel *>(widget)) {
        parts << QStringLiteral("text=") + quoted(label->text());
        if (label->wordWrap())
            parts << QStringLiteral("wordWrap");
        if (label->buddy())
            parts << QStringLiteral("buddy=") + label->buddy()->objectName();
    } else if (auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        parts << QStringLiteral("text=") + quoted(button->text());
        if (button->isChecked())
            parts << QStringLiteral("checked");
    } else if (auto *edit = qobject_cast<const QLineEdit *>(widget)) {
        parts << QStringLiteral("text=") + quoted(edit->text());
        // 32767 is the default maximum length of a QLineEdit, so only a limit that differs from it
        // is written.
        if (edit->maxLength() != 32767)
            parts << QStringLiteral("maxLength=%1").arg(edit->maxLength());
        if (edit->isReadOnly())
            parts << QStringLiteral("readOnly");
        if (!edit->placeholderText().isEmpty())
            parts << QStringLiteral("placeholder=") + quoted(edit->placeholderText());
    } else if (auto *group = qobject_cast<const QGroupBox *>(widget)) {
        parts << QStringLiteral("title=") + quoted(group->title());
        if (group->isCheckable())
            parts << QStringLiteral("checkable");
    } else if (auto *combo = qobject_cast<const QComboBox *>(widget)) {
        parts << QStringLiteral("items=%1").arg(combo->count());
        if (combo->isEditable())
            parts << QStringLiteral("editable");
    } else if (auto *stack = qobject_cast<const QStackedWidget *>(widget)) {
        parts << QStringLiteral("current=%1").arg(stack->currentIndex());
    } else if (auto *box = qobject_cast<const QDialogButtonBox *>(widget)) {
        const QMetaEnum meta = QMetaEnum::fromType<QDialogButtonBox::StandardButtons>();
        // valueToKeys() joins the names of the set flags with '|', so all the standard buttons
        // share one part of the line.
        parts << QStringLiteral("buttons=")
                        + QString::fromLatin1(meta.valueToKeys(int(box->standardButtons())));
        if (box->orientation() != Qt::Horizontal)
            parts << QStringLiteral("vertical");
        if (box->centerButtons())
            parts << QStringLiteral("centerButtons");
    }
    if (!widget->accessibleName().isEmpty())
        parts << QStringLiteral("accessibleName=") + quoted(widget->accessibleName());
    if (chain.contains(widget))
        parts << QStringLiteral("tab=%1").arg(chain.value(widget));
    if (!widget->toolTip().isEmpty())
        parts << QStringLiteral("toolTip=") + quoted(widget->toolTip());
    if (!widget->whatsThis().isEmpty())
        parts << QStringLiteral("whatsThis=") + quoted(widget->whatsThis());
    if (!widget->statusTip().isEmpty())
        parts << QStringLiteral("statusTip=") + quoted(widget->statusTip());
    parts << policyOf(widget->sizePolicy());
    if (widget->minimumSize() != QSize(0, 0))
        parts << QStringLiteral("min=") + sizeOf(widget->minimumSize());
    // QWIDGETSIZE_MAX in both directions is Qt's default and means no limit.
    if (widget->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
        parts << QStringLiteral("max=") + sizeOf(widget->maximumSize());
    // isVisible() would be false for every child of a form that was never shown. isHidden() stays
    // false for such a child unless it was hidden itself, as a stacked widget does with the pages
    // that are not current. The form is left out because a window not yet shown counts as hidden.
    if (widget != form && widget->isHidden())
        parts << QStringLiteral("hidden");
    // A widget also counts as disabled when its parent is, so disabling a group box marks the
    // lines of its children too.
    if (!widget->isEnabled())
        parts << QStringLiteral("disabled");
    out->append(parts.join(QLatin1Char(' ')));
}

// Writes the layout's own line and then one for each spacer in it. Widgets and nested layouts get
// their lines from walk().
void layoutLines(const QLayout *layout, QStringList *out)
{
    QStringList parts{ layout->objectName(),
                       QString::fromLatin1(layout->metaObject()->className()) };
    const QWidget *carrier = layout->parentWidget();
    // The top layout of a widget is "on" that widget; a nested one is "in" its outer layout, with
    // its place there.
    if (carrier && carrier->layout() == layout)
        parts << QStringLiteral("on=") + carrier->objectName();
    else
        parts << QStringLiteral("in=") + layoutPlace(layout, carrier);
    const QMargins m = layout->contentsMargins();
    parts << QStringLiteral("margins=%1,%2,%3,%4")
                     .arg(m.left())
                     .arg(m.top())
                     .arg(m.right())
                     .arg(m.bottom())
          << QStringLiteral("spacing=%1").arg(layout->spacing());
    out->append(parts.join(QLatin1Char(' ')));

    for (int i = 0; i < layout->count(); ++i) {
        // A spacer is a layout item but not a QObject, so walk() can't meet it among the children
        // and it has to be written here.
        if (QSpacerItem *spacer = layout->itemAt(i)->spacerItem()) {
            out->append(QStringLiteral("(spacer) QSpacerItem in=%1 hint=%2 %3")
                                .arg(placeIn(const_cast<QLayout *>(layout), i),
                                     sizeOf(spacer->sizeHint()), policyOf(spacer->sizePolicy())));
        }
    }
}

// Goes depth first in the order of children(), so an object's line comes before those below it. A
// skipped object takes its whole subtree with it: a named widget inside an unnamed one does not
// show up in the dump. Widgets in a layout are children of the widget that carries it, so they are
// met there and not again under the layout.
void walk(const QObject *object, const QWidget *form, const TabChain &chain, QStringList *out)
{
    for (const QObject *child : object->children()) {
        // Only the form's own objects carry names; a widget's inner parts
        // (the button box's buttons, a combo box's view) do not.
        if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (auto *widget = qobject_cast<const QWidget *>(child)) {
            widgetLine(widget, form, chain, out);
            walk(widget, form, chain, out);
        } else if (auto *layout = qobject_cast<const QLayout *>(child)) {
            layoutLines(layout, out);
            walk(layout, form, chain, out);
        }
    }
}

// A plain line diff: "-" for lines only expected, "+" for lines only in the
// dump, with a line of context around each change.
QString diff(const QStringList &expected, const QStringList &actual)
{
    const int n = int(expected.size()), m = int(actual.size());
    // common[i][j] is the length of the longest common run of lines, gaps allowed, of expected
    // from i on and actual from j on. The extra row and column stay 0 and stand for a list that is
    // used up. Each cell needs its neighbours at i + 1 and j + 1, so the table is filled from the
    // end.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (int i = n - 1; i >= 0; --i) {
        for (int j = m - 1; j >= 0; --j) {
            common[i][j] = expected[i] == actual[j] ? common[i + 1][j + 1] + 1
                                                    : std::max(common[i + 1][j], common[i][j + 1]);
        }
    }
    QStringList rows;
    int i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && expected[i] == actual[j]) {
            rows << QStringLiteral("  ") + expected[i];
            // Goes the way that keeps more common lines. With expected A B C and actual A C, A
            // matches, then skipping C would leave 0 common lines and skipping B leaves 1, so the
            // rows are "  A", "- B", "  C". On a tie the "+" line comes first. The i == n check
            // comes before the comparison and keeps i + 1 inside the table.
            ++i, ++j;
        } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
            rows << QStringLiteral("+ ") + actual[j++];
        } else {
            rows << QStringLiteral("- ") + expected[i++];
        }
    }
    QStringList shown;
    for (int k = 0; k < rows.size(); ++k) {
        // Matching rows start with two spaces and changed ones with a sign, so the first character
        // decides. Indexes outside the list count as unchanged, which lets the first and last row
        // ask for their neighbours.
        const auto changed = [&](int at) {
            return at >= 0 && at < rows.size() && !rows[at].startsWith(' ');
        };
        // A run of unchanged rows between two changes keeps its first and last row and shrinks the
        // rest to a single "  ...". Unchanged rows ahead of the first change's context are dropped
        // without a mark.
        if (changed(k) || changed(k - 1) || changed(k + 1))
            shown << rows[k];
        else if (!shown.isEmpty() && shown.constLast() != QLatin1String("  ..."))
            shown << QStringLiteral("  ...");
    }
    return shown.join(QLatin1Char('\n'));
}

QStringList readLines(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly | QIODevice::Text);
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Text that ends in a line break splits into one empty element too many: "a\nb\n" gives a, b
    // and an empty string. Dropping it makes the list equal to the one compare() wrote with a
    // closing line break. A file that can't be opened ends up as an empty list, so callers must
    // look at *ok.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// The form's own line comes first, then walk() adds everything named below it. The tab chain is
// worked out once up front, because a widget's number depends on all those before it.
QStringList lines(const QWidget *form)
{
    QStringList out;
    const TabChain chain = tabChainOf(form);
    widgetLine(form, form, chain, &out);
    walk(form, form, chain, &out);
    return out;
}

QString compare(const QWidget *form, const QString &expectedFile, const QString &actualFile)
{
    // The dump is taken and written before the expected file is read, so it is there to look at
    // even when no expected file exists yet.
    const QStringList actual = lines(form);
    QDir().mkpath(QFileInfo(actualFile).absolutePath());
    QFile out(actualFile);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        out.write((actual.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());

    bool ok = false;
    const QStringList expected = readLines(expectedFile, &ok);
    if (!ok)
        return QStringLiteral("cannot read %1; the form's dump is in %2")
                .arg(expectedFile, actualFile);
    if (expected == actual)
        return QString();
    // All three texts go into one arg() call, which fills the places in a single pass. In a chain
    // of calls, a "%1" inside a dumped text could be taken for a place to fill.
    return QStringLiteral(
                   "the form differs from %1 (- expected, + built; the whole dump is in %2):\n%3")
            .arg(expectedFile, actualFile, diff(expected, actual));
}

} // namespace FormDump
