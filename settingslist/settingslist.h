// SPDX-License-Identifier: BSD-3-Clause
#ifndef SETTINGSLIST_H
#define SETTINGSLIST_H

#include "hosttext.h"
#include "listryxvalue.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

// The settings list: the one list that carries every setting of both dialogs
// between the host and the plug-in, in both directions. Five elements, four
// of them lists, each setting at a place of its own:
//
//   [ simulationMode,
//     [ processMode ],
//     [ tempLocalDir, tempRemoteDir, remoteHost, [ remoteHostList... ] ],
//     [ simulationTypeIndex, tempLocalDirDistributed, tempRemoteDirDistributed,
//       submitUser, emailNotificationState, emailAddress, submitMode,
//       submitHostPort, queue, [ queueList... ], resourceStringState,
//       resourceString ],
//     [ jobName, startMode, startAtTime, startAfterJobs, expireMode,
//       expireAtTime, shellCmdAtFinishState, shellCmdAtFinish ] ]
//
// This is the one definition of those places: the record reads and writes
// the list with it, the stand-in host reads the saved list with it, and the
// tests build lists with it.
namespace SettingsList {

// Every setting, in the order of the list.
enum Field : int {
    SimulationMode,
    ProcessMode,
    TempLocalDir,
    TempRemoteDir,
    RemoteHost,
    RemoteHostList,
    SimulationTypeIndex,
    TempLocalDirDistributed,
    TempRemoteDirDistributed,
    SubmitUser,
    EmailNotificationState,
    EmailAddress,
    SubmitMode,
    SubmitHostPort,
    Queue,
    QueueList,
    ResourceStringState,
    ResourceString,
    JobName,
    StartMode,
    StartAtTime,
    StartAfterJobs,
    ExpireMode,
    ExpireAtTime,
    ShellCmdAtFinishState,
    ShellCmdAtFinish,
    FieldCount
};

enum class Kind { Number, Text, Texts };

// Where a setting stands: element `index` of the list at element `group` of
// the whole list, or element `group` itself when `index` is -1.
struct Place
{
    int group;
    int index;
    Kind kind;
};

// The elements of the whole list.
constexpr int topLength = 5;

Place placeOf(Field field);
// The elements of the list at element `group`; 0 for an element that is a
// setting itself.
int groupLength(int group);

// The longest text a setting holds; far more than any setting needs, and
// less than a QString can hold in every Qt the plug-in builds with.
constexpr qsizetype maxTextBytes = qsizetype(512) * 1024 * 1024;

// A text of the runtime as a setting holds it, however long; empty for a
// value without text, and for a text longer than maxTextBytes (refused with
// a message on the standard error stream).
HostText readText(const RYXValue &value);
HostText readText(RyxRawValue value);
// The texts of a runtime list, one per element in order (an element without
// text, such as a list, gives an empty text), as HostText reads them; the
// bytes of those whose HostText keeps them are appended to *kept by place.
using KeptBytes = std::vector<std::pair<qsizetype, QByteArray>>;
QStringList readTexts(const ListRYXValue &list, KeptBytes *kept);

// Reads a settings list as the host sent it. An element that is missing, or
// of another kind than its place wants, reads as nothing: a number leaves
// the value it was to replace, a text is empty, a list of texts has no
// entries. What a runtime gives for an element past the end is never read.
class Reader
{
public:
    explicit Reader(const ListRYXValue &list);

    // The elements of the whole list.
    int length() const { return m_lengths[topLength]; }
    bool number(Field field, int *value) const;
    HostText text(Field field) const;
    // The list of texts at the place of `field` into *list; false, and
    // *list not to be read, when the element is missing or no list.
    bool texts(Field field, ListRYXValue *list) const;

private:
    // The list a setting is an element of, and that list's length.
    const ListRYXValue &groupOf(const Place &place) const;
    int lengthOf(const Place &place) const;

    ListRYXValue m_list;
    // The group lists, each read straight into its place; only the groups
    // that hold settings are read.
    std::optional<ListRYXValue> m_groups[topLength];
    // The groups' lengths, then the whole list's.
    int m_lengths[topLength + 1] = {};
};

// Reads a settings list as the host keeps it once saved: the plain Qt values
// it makes of the runtime's (a number an int, a text a QString, a list a
// QVariantList), or JSON's, where a whole number is also a qlonglong or a
// double. As Reader: a number that is missing or no number reads as nothing
// and leaves the value it was to replace, a text that is missing or no text
// reads as empty. Only a QString is a text (a number where a text belongs
// reads as empty, where the runtime gives its digits), and only a whole
// number that an int holds is a number.
class SavedReader
{
public:
    explicit SavedReader(const QVariantList &list) : m_list(list) { }

    // Whether the list of the group that holds `field` is there with all its
    // elements; for a setting that is an element of the whole list, whether
    // the whole list has it.
    bool hasGroupOf(Field field) const;
    bool number(Field field, int *value) const;
    QString text(Field field) const;

private:
    // The element at the place of `field`; invalid when it is missing.
    QVariant at(Field field) const;

    QVariantList m_list;
};

// Builds a settings list, one setting after the other in the order of Field.
class Writer
{
public:
    void number(Field field, int value);
    // The interface carries NUL-terminated texts only: a text ends at its
    // first NUL byte.
    void text(Field field, const HostText &text);
    // The `count` texts bytesAt(0), bytesAt(1)... as one list.
    template<typename BytesAt>
    void texts(Field field, qsizetype count, BytesAt &&bytesAt)
    {
        ListRYXValue list;
        for (qsizetype i = 0; i < count; ++i)
            list.add_string(bytesAt(i).constData());
        value(field, list);
    }
    // Any value at the place of `field`, as it is.
    void value(Field field, const RYXValue &value);
    // The list once every setting is in.
    ListRYXValue list();

private:
    // The list that takes `field`, which must be the next setting.
    ListRYXValue &next(Field field);
    void closeGroup();

    ListRYXValue m_list;
    ListRYXValue m_group;
    int m_openGroup = -1;
    int m_next = 0;
};

} // namespace SettingsList

#endif // SETTINGSLIST_H
