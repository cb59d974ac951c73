// SPDX-License-Identifier: BSD-3-Clause
#include "settingslist.h"

#include "pluginlog.h"
#include "qtcompatcore.h"
#include "ryx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace SettingsList {

namespace {

constexpr Place places[FieldCount] = {
    { 0, -1, Kind::Number }, // SimulationMode
    { 1, 0, Kind::Number }, // ProcessMode
    { 2, 0, Kind::Text }, // TempLocalDir
    { 2, 1, Kind::Text }, // TempRemoteDir
    { 2, 2, Kind::Text }, // RemoteHost
    { 2, 3, Kind::Texts }, // RemoteHostList
    { 3, 0, Kind::Number }, // SimulationTypeIndex
    { 3, 1, Kind::Text }, // TempLocalDirDistributed
    { 3, 2, Kind::Text }, // TempRemoteDirDistributed
    { 3, 3, Kind::Text }, // SubmitUser
    { 3, 4, Kind::Number }, // EmailNotificationState
    { 3, 5, Kind::Text }, // EmailAddress
    { 3, 6, Kind::Number }, // SubmitMode
    { 3, 7, Kind::Text }, // SubmitHostPort
    { 3, 8, Kind::Text }, // Queue
    { 3, 9, Kind::Texts }, // QueueList
    { 3, 10, Kind::Number }, // ResourceStringState
    { 3, 11, Kind::Text }, // ResourceString
    { 4, 0, Kind::Text }, // JobName
    { 4, 1, Kind::Number }, // StartMode
    { 4, 2, Kind::Text }, // StartAtTime
    { 4, 3, Kind::Text }, // StartAfterJobs
    { 4, 4, Kind::Number }, // ExpireMode
    { 4, 5, Kind::Text }, // ExpireAtTime
    { 4, 6, Kind::Number }, // ShellCmdAtFinishState
    { 4, 7, Kind::Text }, // ShellCmdAtFinish
};

// The elements of each group, counted from the places once, at compile time.
struct GroupLengths
{
    int of[topLength] = {};
};

constexpr GroupLengths countGroups()
{
    GroupLengths lengths;
    for (const Place &place : places) {
        if (place.index >= 0)
            ++lengths.of[place.group];
    }
    return lengths;
}

constexpr GroupLengths groupLengths = countGroups();

constexpr int textBufferSize = 2048;
const char *const textTooLongMessage = "Qelion Sim Setup: a text of %zu bytes is longer than the "
                                       "%lld bytes a setting holds; it is read as empty.\n";

// The bytes of a value's text: *bytes points into `buffer` (textBufferSize
// bytes) or into the value, which must outlive their use. Returns their
// length, or -1 when the text is longer than a setting holds.
qsizetype bytesIn(RyxRawValue value, char *buffer, const char **bytes)
{
    // The runtime promises only to write the text, NUL-terminated, into the
    // buffer; what the call returns means nothing here. A text that fills the
    // buffer may have been shortened: the string's own bytes are taken
    // instead when there are any and they begin with what the buffer holds.
    // Either way a text ends at its first NUL byte, which no text can carry
    // across this interface.
    buffer[0] = '\0';
    ryxval_string_value(value, textBufferSize, buffer);
    buffer[textBufferSize - 1] = '\0';
    const std::size_t inBuffer = std::strlen(buffer);
    *bytes = buffer;
    std::size_t length = inBuffer;
    if (inBuffer == std::size_t(textBufferSize - 1)) {
        const char *whole = ryxval_value_data(value);
        if (whole && std::strncmp(whole, buffer, inBuffer) == 0) {
            *bytes = whole;
            length = inBuffer + std::strlen(whole + inBuffer);
        }
    }
    if (length > std::size_t(maxTextBytes)) {
        // Straight to standard error, as ever, unless the host turned the
        // category off.
        if (lcQelSimDlgsList().isWarningEnabled()) {
            std::fprintf(stderr, textTooLongMessage, length, static_cast<long long>(maxTextBytes));
            std::fflush(stderr);
        }
        return -1;
    }
    return qsizetype(length);
}

// What a runtime gives for an element past the end, and what a read that
// fails leaves in the list it was to fill, are not defined: neither is read.
HostText elementText(const ListRYXValue &list, int i)
{
    return readText(list.get_nth(i));
}

QVariant savedElement(const QVariantList &list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : QVariant();
}

bool isSavedList(const QVariant &value)
{
    return value.userType() == QMetaType::QVariantList;
}

} // namespace

Place placeOf(Field field)
{
    return places[field];
}

int groupLength(int group)
{
    return groupLengths.of[group];
}

HostText readText(const RYXValue &value)
{
    return readText(value.raw());
}

HostText readText(RyxRawValue value)
{
    char buffer[textBufferSize];
    const char *bytes = nullptr;
    const qsizetype length = bytesIn(value, buffer, &bytes);
    return length < 0 ? HostText() : HostText::fromBytes(bytes, length);
}

QStringList readTexts(const ListRYXValue &list, KeptBytes *kept)
{
    const int count = std::max(list.get_length(), 0);
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i) {
        const RYXValue element = list.get_nth(i);
        char buffer[textBufferSize];
        const char *bytes = nullptr;
        const qsizetype length = bytesIn(element.raw(), buffer, &bytes);
        if (length < 0) {
            texts.append(QString());
            continue;
        }
        bool keep = false;
        texts.append(HostText::read(bytes, length, &keep));
        if (keep)
            kept->emplace_back(i, QByteArray(bytes, int(length)));
    }
    return texts;
}

Reader::Reader(const ListRYXValue &list) : m_list(list)
{
    m_lengths[topLength] = list.get_length();
    for (int group = 0; group < topLength; ++group) {
        if (groupLength(group) == 0)
            continue;
        std::optional<ListRYXValue> &element = m_groups[group];
        element.emplace();
        if (!list.get_nth_list(group, &*element)) {
            element.emplace();
            continue;
        }
        m_lengths[group] = element->get_length();
    }
}

const ListRYXValue &Reader::groupOf(const Place &place) const
{
    return place.index < 0 ? m_list : *m_groups[place.group];
}

int Reader::lengthOf(const Place &place) const
{
    return m_lengths[place.index < 0 ? topLength : place.group];
}

bool Reader::number(Field field, int *value) const
{
    const Place place = placeOf(field);
    return groupOf(place).get_nth_int(place.index < 0 ? place.group : place.index, value);
}

HostText Reader::text(Field field) const
{
    const Place place = placeOf(field);
    const int i = place.index < 0 ? place.group : place.index;
    return i < lengthOf(place) ? elementText(groupOf(place), i) : HostText();
}

bool Reader::texts(Field field, ListRYXValue *list) const
{
    const Place place = placeOf(field);
    return groupOf(place).get_nth_list(place.index < 0 ? place.group : place.index, list);
}

bool SavedReader::hasGroupOf(Field field) const
{
    const Place place = placeOf(field);
    if (place.index < 0)
        return place.group < m_list.size();
    const QVariant value = savedElement(m_list, place.group);
    return isSavedList(value) && value.toList().size() >= groupLength(place.group);
}

QVariant SavedReader::at(Field field) const
{
    const Place place = placeOf(field);
    const QVariant group = savedElement(m_list, place.group);
    if (place.index < 0)
        return group;
    return isSavedList(group) ? savedElement(group.toList(), place.index) : QVariant();
}

bool SavedReader::number(Field field, int *value) const
{
    const QVariant element = at(field);
    switch (element.userType()) {
    case QMetaType::Int:
        *value = element.toInt();
        return true;
    case QMetaType::LongLong: {
        const qlonglong number = element.toLongLong();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            return false;
        *value = int(number);
        return true;
    }
    case QMetaType::Double: {
        // A fraction, and a number no int holds, are no whole number; NaN
        // fails both comparisons.
        const double number = element.toDouble();
        if (!(number >= double(std::numeric_limits<int>::min())
              && number <= double(std::numeric_limits<int>::max()))
            || std::trunc(number) != number)
            return false;
        *value = int(number);
        return true;
    }
    default:
        return false;
    }
}

QString SavedReader::text(Field field) const
{
    const QVariant element = at(field);
    return element.userType() == QMetaType::QString ? element.toString() : QString();
}

ListRYXValue &Writer::next(Field field)
{
    Q_ASSERT(field == m_next);
    m_next = field + 1;
    const Place place = placeOf(field);
    if (place.index < 0) {
        closeGroup();
        return m_list;
    }
    if (place.group != m_openGroup) {
        closeGroup();
        m_group = ListRYXValue();
        m_openGroup = place.group;
    }
    return m_group;
}

void Writer::closeGroup()
{
    if (m_openGroup >= 0)
        m_list.add_value(m_group);
    m_openGroup = -1;
}

void Writer::number(Field field, int value)
{
    next(field).add_int(value);
}

void Writer::text(Field field, const HostText &text)
{
    next(field).add_string(text.bytes().constData());
}

void Writer::value(Field field, const RYXValue &value)
{
    next(field).add_value(value);
}

ListRYXValue Writer::list()
{
    Q_ASSERT(m_next == FieldCount);
    closeGroup();
    return m_list;
}

} // namespace SettingsList
