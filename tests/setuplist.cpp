// SPDX-License-Identifier: BSD-3-Clause
#include "setuplist.h"

#include "ryxhost.h"
#include "settingslist.h"

#include <QByteArray>
#include <QtTest>

#include <type_traits>

namespace {

using SettingsList::Field;

// Hands every field of `lists` (one or more SetupList, each as const or not)
// with its place to `visit`, in the order of the settings list. The one list
// of the fields, which writing, reading, comparing and printing share.
template<class Visit, class... Lists>
void forEachField(Visit &&visit, Lists &...lists)
{
    using namespace SettingsList;
    // A field left out here would go missing from writing, reading, comparing and printing alike,
    // so two lists differing only in it would still compare equal. The order matters too:
    // toString() appends fields to their group as they are visited and doesn't sort them by index.
    visit(SimulationMode, lists.simulationMode...);
    visit(ProcessMode, lists.processMode...);
    visit(TempLocalDir, lists.tempLocalDir...);
    visit(TempRemoteDir, lists.tempRemoteDir...);
    visit(RemoteHost, lists.remoteHost...);
    visit(RemoteHostList, lists.remoteHostList...);
    visit(SimulationTypeIndex, lists.simulationTypeIndex...);
    visit(TempLocalDirDistributed, lists.tempLocalDirDistributed...);
    visit(TempRemoteDirDistributed, lists.tempRemoteDirDistributed...);
    visit(SubmitUser, lists.submitUser...);
    visit(EmailNotificationState, lists.emailNotificationState...);
    visit(EmailAddress, lists.emailAddress...);
    visit(SubmitMode, lists.submitMode...);
    visit(SubmitHostPort, lists.submitHostPort...);
    visit(Queue, lists.queue...);
    visit(QueueList, lists.queueList...);
    visit(ResourceStringState, lists.resourceStringState...);
    visit(ResourceString, lists.resourceString...);
    visit(JobName, lists.jobName...);
    visit(StartMode, lists.startMode...);
    visit(StartAtTime, lists.startAtTime...);
    visit(StartAfterJobs, lists.startAfterJobs...);
    visit(ExpireMode, lists.expireMode...);
    visit(ExpireAtTime, lists.expireAtTime...);
    visit(ShellCmdAtFinishState, lists.shellCmdAtFinishState...);
    visit(ShellCmdAtFinish, lists.shellCmdAtFinish...);
}

// The decay is needed because decltype(value) in the visitors is a reference, often to const:
// const int & only matches int once both are stripped.
template<class T, class U>
constexpr bool is = std::is_same_v<std::decay_t<T>, U>;

// Texts go as their UTF-8 bytes, whatever bytes they are.
RYXValue textValue(const QString &text)
{
    return ryxhost::makeString(text.toUtf8().toStdString());
}

bool readText(const ListRYXValue &list, int i, QString *out)
{
    std::string bytes;
    // On failure this leaves *out as it was, since the text is assigned only after the bytes have
    // been read.
    if (!ryxhost::toBytes(list.get_nth(i), &bytes))
        return false;
    *out = QString::fromUtf8(bytes.data(), int(bytes.size()));
    return true;
}

bool readTexts(const ListRYXValue &list, int i, QStringList *out)
{
    ListRYXValue inner;
    if (!list.get_nth_list(i, &inner))
        return false;
    // Clearing first makes the result replace the old entries, such as the default host names,
    // rather than extend them. An empty inner list therefore reads as an empty QStringList. If a
    // later entry fails, the entries before it stay in *out.
    out->clear();
    for (int k = 0; k < inner.get_length(); ++k) {
        QString text;
        if (!readText(inner, k, &text))
            return false;
        out->append(text);
    }
    return true;
}

} // namespace

ListRYXValue textList(const QStringList &entries)
{
    ListRYXValue list;
    for (const QString &entry : entries)
        list.add_value(textValue(entry));
    return list;
}

ListRYXValue SetupList::toRyx() const
{
    SettingsList::Writer list;
    forEachField(
            [&list](Field field, const auto &value) {
                // The type of the member picks the encoding at compile time; whatever is neither
                // int nor QString is taken as a list of texts.
                if constexpr (is<decltype(value), int>)
                    list.number(field, value);
                else if constexpr (is<decltype(value), QString>)
                    list.value(field, textValue(value));
                else
                    list.value(field, textList(value));
            },
            *this);
    return list.list();
}

bool SetupList::fromRyx(const RYXValue &value, SetupList *out)
{
    using namespace SettingsList;
    ListRYXValue top;
    // The shape checks here and in the loop below come before any field is read, so a list that
    // fails them leaves *out untouched.
    if (!ryxhost::toList(value, &top) || top.get_length() != topLength)
        return false;
    ListRYXValue groups[topLength];
    for (int group = 0; group < topLength; ++group) {
        const int length = groupLength(group);
        // A group length of 0 marks a plain element of the top list, which is not opened as a
        // list; its slot in groups stays unused.
        if (length > 0
            && (!top.get_nth_list(group, &groups[group]) || groups[group].get_length() != length))
            return false;
    }
    bool read = true;
    forEachField(
            [&](Field field, auto &value) {
                const Place place = placeOf(field);
                // A negative index means the field sits directly in the top list, and its group
                // number is then its position there. Group 3 with index -1 reads top element 3,
                // while group 3 with index 1 reads the second element of groups[3].
                const ListRYXValue &list = place.index < 0 ? top : groups[place.group];
                const int i = place.index < 0 ? place.group : place.index;
                // forEachField() can't stop early, so the flag does it: once read is false, the &&
                // skips the remaining reads and those fields keep their values.
                if constexpr (is<decltype(value), int>)
                    read = read && list.get_nth_int(i, &value);
                else if constexpr (is<decltype(value), QString>)
                    read = read && readText(list, i, &value);
                else
                    read = read && readTexts(list, i, &value);
            },
            *out);
    return read;
}

bool SetupList::operator==(const SetupList &other) const
{
    bool same = true;
    // Passing two lists makes each visit receive the same member of both, so the visitor takes two
    // values after the field.
    forEachField(
            [&same](Field, const auto &mine, const auto &theirs) { same = same && mine == theirs; },
            *this, other);
    return same;
}

char *toString(const SetupList &s)
{
    using namespace SettingsList;
    auto quoted = [](const QString &t) { return QLatin1Char('"') + t + QLatin1Char('"'); };
    QStringList groups[topLength];
    forEachField(
            [&](Field field, const auto &value) {
                QString shown;
                if constexpr (is<decltype(value), int>) {
                    shown = QString::number(value);
                } else if constexpr (is<decltype(value), QString>) {
                    shown = quoted(value);
                } else {
                    QStringList entries;
                    for (const QString &entry : value)
                        entries << quoted(entry);
                    shown = QLatin1Char('[') + entries.join(QLatin1String(", ")) + QLatin1Char(']');
                }
                groups[placeOf(field).group] << shown;
            },
            s);
    QStringList parts;
    for (int group = 0; group < topLength; ++group) {
        const QString joined = groups[group].join(QLatin1String(", "));
        // Only real groups get their own brackets, so the message mirrors the nesting: a group
        // holding 1 and "2h" shows as [1, "2h"], a plain 2 as 2, with bars between the top
        // elements.
        parts << (groupLength(group) > 0 ? QLatin1Char('[') + joined + QLatin1Char(']') : joined);
    }
    // QTest::toString() allocates the returned text, and the caller must release it with delete[],
    // as QCOMPARE does.
    return QTest::toString(QLatin1Char('[') + parts.join(QLatin1String(" | ")) + QLatin1Char(']'));
}
