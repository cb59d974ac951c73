// SPDX-License-Identifier: BSD-3-Clause
#include "simsetupdata.h"

#include "pluginlog.h"
#include "qtcompat.h"
#include "ryx.h"

#include <QByteArray>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const char *const saveCallbackName = "zedazoDeSetup_save_from_dialog_cb";
const char *const wrongLengthMessage = "Wrong number of Qelion Sim Setup parameters.";
const char *const singleJobType = QT_TRANSLATE_NOOP("SimSetupData", "Single Job");
constexpr int topListLength = 5;
constexpr int textBufferSize = 2048;
const char *const textTooLongMessage = "Qelion Sim Setup: a text of %zu bytes is longer than the "
                                       "%lld bytes a setting holds; it is read as empty.\n";

// Check states arrive as any number and are kept as Qt check states.
int checkState(int value)
{
    return value != 0 ? 2 : 0;
}

int modeOrOne(int value)
{
    return value == 0 ? 1 : value;
}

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
    if (length > std::size_t(SimSetupData::maxTextBytes)) {
        // Straight to standard error, as ever, unless the host turned the
        // category off.
        if (lcQelSimDlgsList().isWarningEnabled()) {
            std::fprintf(stderr, textTooLongMessage, length,
                         static_cast<long long>(SimSetupData::maxTextBytes));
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
    const RYXValue element = list.get_nth(i);
    char buffer[textBufferSize];
    const char *bytes = nullptr;
    const qsizetype length = bytesIn(element.raw(), buffer, &bytes);
    return length < 0 ? HostText() : HostText::fromBytes(bytes, length);
}

HostText textAt(const ListRYXValue &list, int i)
{
    return i < list.get_length() ? elementText(list, i) : HostText();
}

ListRYXValue listAt(const ListRYXValue &list, int i)
{
    ListRYXValue element;
    if (!list.get_nth_list(i, &element))
        return ListRYXValue();
    return element;
}

// The entries of a script list, and their texts beside them.
QList<HostText> textsOf(const ListRYXValue &list, QStringList *texts)
{
    const int length = std::max(list.get_length(), 0);
    QList<HostText> entries =
            listOf<HostText>(length, [&list](qsizetype i) { return elementText(list, int(i)); });
    *texts = listOf<QString>(length, [&entries](qsizetype i) { return entries[i].text(); });
    return entries;
}

// The interface carries NUL-terminated texts only: a text ends at its first
// NUL byte on the way back too.
void addText(ListRYXValue &list, const HostText &text)
{
    list.add_string(text.bytes().constData());
}

ListRYXValue textList(const QList<HostText> &entries)
{
    ListRYXValue list;
    for (const HostText &entry : entries)
        addText(list, entry);
    return list;
}

// The entry of `entries` with this text, the one at `position` first.
const HostText *entryWithText(const QList<HostText> &entries, const QString &text,
                              qsizetype position)
{
    if (position >= 0 && position < entries.size() && entries[position].text() == text)
        return &entries[position];
    for (const HostText &entry : entries) {
        if (entry.text() == text)
            return &entry;
    }
    return nullptr;
}

// New texts for a list: an entry that was there keeps its bytes.
QList<HostText> withTexts(const QStringList &texts, const QList<HostText> &old)
{
    QList<HostText> entries;
    entries.reserve(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const HostText *kept = entryWithText(old, texts[i], i);
        entries.append(kept ? *kept : HostText::fromText(texts[i]));
    }
    return entries;
}

void select(HostText &selection, const QString &text, const QList<HostText> &list)
{
    if (text == selection.text())
        return;
    const HostText *entry = entryWithText(list, text, -1);
    selection = entry ? *entry : HostText::fromText(text);
}

// The first entry showing `text`, as a combo's search by text finds it.
int placeOf(const QList<HostText> &list, const QString &text)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].text() == text)
            return int(i);
    }
    return -1;
}

// Compared as the host sent them, byte for byte. Returns the selection's
// place afterwards, as placeOf() gives it: an entry of the same bytes shows
// the same text, so the first entry showing it is found on the same pass.
int reconcile(const QList<HostText> &list, HostText &selection)
{
    int shown = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (shown < 0 && list[i].text() == selection.text())
            shown = int(i);
        if (list[i] == selection)
            return shown >= 0 ? shown : int(i);
    }
    selection = list.isEmpty() ? HostText() : list.first();
    return list.isEmpty() ? -1 : 0;
}

} // namespace

SimSetupData::SimSetupData() = default;

QByteArray SimSetupData::bytesOf(const RYXValue &value)
{
    return bytesOf(value.raw());
}

QByteArray SimSetupData::bytesOf(RyxRawValue value)
{
    char buffer[textBufferSize];
    const char *bytes = nullptr;
    const qsizetype length = bytesIn(value, buffer, &bytes);
    return length < 0 ? QByteArray() : QByteArray(bytes, int(length));
}

QString SimSetupData::textOf(const RYXValue &value)
{
    return textOf(value.raw());
}

QString SimSetupData::textOf(RyxRawValue value)
{
    const QByteArray bytes = bytesOf(value);
    return HostText::decode(bytes.constData(), bytes.size());
}

QStringList SimSetupData::toStringList(const ListRYXValue &list)
{
    QStringList texts;
    textsOf(list, &texts);
    return texts;
}

QStringList SimSetupData::remoteHostList() const
{
    return m_remoteHostTexts;
}

void SimSetupData::setRemoteHostList(QStringList value)
{
    m_remoteHostList = withTexts(value, m_remoteHostList);
    m_remoteHostTexts = std::move(value);
    m_remoteHostIndex = unknownIndex;
}

void SimSetupData::setRemoteHost(QString value)
{
    select(m_remoteHost, value, m_remoteHostList);
    m_remoteHostIndex = unknownIndex;
}

QStringList SimSetupData::queueList() const
{
    return m_queueTexts;
}

void SimSetupData::setQueueList(QStringList value)
{
    m_queueList = withTexts(value, m_queueList);
    m_queueTexts = std::move(value);
    m_queueIndex = unknownIndex;
}

void SimSetupData::setQueue(QString value)
{
    select(m_queue, value, m_queueList);
    m_queueIndex = unknownIndex;
}

QByteArray SimSetupData::submitHostPortBytes(const QString &shown) const
{
    HostText text = m_submitHostPort;
    text.setText(shown);
    return text.bytes();
}

void SimSetupData::setRemoteHostListFromRyx(const ListRYXValue &list)
{
    m_remoteHostList = textsOf(list, &m_remoteHostTexts);
    m_remoteHostIndex = unknownIndex;
}

void SimSetupData::setQueueListFromRyx(const ListRYXValue &list)
{
    m_queueList = textsOf(list, &m_queueTexts);
    m_queueIndex = unknownIndex;
}

void SimSetupData::reconcileRemoteHost()
{
    m_remoteHostIndex = reconcile(m_remoteHostList, m_remoteHost);
}

void SimSetupData::reconcileQueue()
{
    m_queueIndex = reconcile(m_queueList, m_queue);
}

int SimSetupData::remoteHostIndex() const
{
    return m_remoteHostIndex != unknownIndex ? m_remoteHostIndex
                                             : placeOf(m_remoteHostList, m_remoteHost.text());
}

int SimSetupData::queueIndex() const
{
    return m_queueIndex != unknownIndex ? m_queueIndex : placeOf(m_queueList, m_queue.text());
}

int SimSetupData::readFromRyxList(const ListRYXValue &list)
{
    if (list.get_length() != topListLength && lcQelSimDlgsList().isWarningEnabled()) {
        std::fputs(wrongLengthMessage, stderr);
        std::fflush(stderr);
    }

    // A number whose element is missing or of another kind keeps the value it
    // has; a text or list whose element is missing or holds no text becomes
    // empty.
    int number = 0;
    if (list.get_nth_int(0, &number))
        m_simulationMode = number;

    const ListRYXValue process = listAt(list, 1);
    if (process.get_nth_int(0, &number))
        m_processMode = number;

    const ListRYXValue remote = listAt(list, 2);
    m_tempLocalDir = textAt(remote, 0);
    m_tempRemoteDir = textAt(remote, 1);
    m_remoteHost = textAt(remote, 2);
    setRemoteHostListFromRyx(listAt(remote, 3));

    const ListRYXValue distributed = listAt(list, 3);
    // Element 0 carries the simulation type index to the host only; the
    // types themselves are fixed.
    m_simulationTypeList = QStringList{ QString::fromLatin1(singleJobType) };
    m_tempLocalDirDistributed = textAt(distributed, 1);
    m_tempRemoteDirDistributed = textAt(distributed, 2);
    m_submitUser = textAt(distributed, 3);
    if (distributed.get_nth_int(4, &number))
        m_emailNotificationState = checkState(number);
    m_emailAddress = textAt(distributed, 5);
    if (distributed.get_nth_int(6, &number))
        m_submitMode = number;
    m_submitHostPort = textAt(distributed, 7);
    m_queue = textAt(distributed, 8);
    setQueueListFromRyx(listAt(distributed, 9));
    if (distributed.get_nth_int(10, &number))
        m_resourceStringState = checkState(number);
    m_resourceString = textAt(distributed, 11);

    const ListRYXValue job = listAt(list, 4);
    m_jobName = textAt(job, 0);
    if (job.get_nth_int(1, &number))
        m_startMode = modeOrOne(number);
    m_startAtTime = textAt(job, 2);
    m_startAfterJobs = textAt(job, 3);
    if (job.get_nth_int(4, &number))
        m_expireMode = modeOrOne(number);
    m_expireAtTime = textAt(job, 5);
    if (job.get_nth_int(6, &number))
        m_shellCmdAtFinishState = checkState(number);
    m_shellCmdAtFinish = textAt(job, 7);

    reconcileRemoteHost();
    reconcileQueue();
    return 0;
}

ListRYXValue SimSetupData::toRyxList() const
{
    ListRYXValue top;
    top.add_int(m_simulationMode);

    ListRYXValue process;
    process.add_int(m_processMode);
    top.add_value(process);

    ListRYXValue remote;
    addText(remote, m_tempLocalDir);
    addText(remote, m_tempRemoteDir);
    addText(remote, m_remoteHost);
    remote.add_value(textList(m_remoteHostList));
    top.add_value(remote);

    ListRYXValue distributed;
    distributed.add_int(m_simulationTypeIndex);
    addText(distributed, m_tempLocalDirDistributed);
    addText(distributed, m_tempRemoteDirDistributed);
    addText(distributed, m_submitUser);
    distributed.add_int(m_emailNotificationState);
    addText(distributed, m_emailAddress);
    distributed.add_int(m_submitMode);
    addText(distributed, m_submitHostPort);
    addText(distributed, m_queue);
    distributed.add_value(textList(m_queueList));
    distributed.add_int(m_resourceStringState);
    addText(distributed, m_resourceString);
    top.add_value(distributed);

    ListRYXValue job;
    addText(job, m_jobName);
    job.add_int(m_startMode);
    addText(job, m_startAtTime);
    addText(job, m_startAfterJobs);
    job.add_int(m_expireMode);
    addText(job, m_expireAtTime);
    job.add_int(m_shellCmdAtFinishState);
    addText(job, m_shellCmdAtFinish);
    top.add_value(job);
    return top;
}

int SimSetupData::sendToHost() const
{
    // The host's callback may load a new record into the dialog, which
    // destroys this one: nothing of `this` is touched once the call runs.
    const ListRYXValue list = toRyxList();
    CallRYX(saveCallbackName).add_arg(list).execute();
    return 0;
}

QStringList SimSetupData::translatedSimulationTypes(const QStringList &types)
{
    QStringList shown;
    shown.reserve(types.size());
    for (const QString &type : types)
        shown.append(QCoreApplication::translate("SimSetupData", type.toUtf8().constData()));
    return shown;
}
