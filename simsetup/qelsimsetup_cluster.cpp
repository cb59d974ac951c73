// SPDX-License-Identifier: BSD-3-Clause
// The cluster requests of the simulation setup dialog: start and stop the PVM
// cluster, ask the host for the cluster's hosts and the queues, check the
// submit host; the host's answers, the request under way and the warning box.

#include "qelsimsetup.h"
#include "ui_qelsimsetup.h"

#include "accessible.h"
#include "clusterrequest.h"
#include "dialogcommon.h"
#include "hostcalls.h"
#include "pluginlog.h"
#include "simsetupdata.h"

#include <QByteArray>
#include <QMessageBox>
#include <QPointer>

namespace {

// The texts of the boxes, translated in the context "QelSimSetup" where they
// are shown (the host's own warnings are shown as they come).
const char *const startTimedOutText =
        QT_TRANSLATE_NOOP("QelSimSetup", "Pvm Execution.\nWait for start of Cluster timed out.\n");
const char *const stopTimedOutText =
        QT_TRANSLATE_NOOP("QelSimSetup", "Pvm Execution.\nWait for stop of cluster timed out.\n");
const char *const hostDataTimedOutText =
        QT_TRANSLATE_NOOP("QelSimSetup", "Pvm Execution.\nWait for setup of cluster timed out.\n");
const char *const queueDataTimedOutText = QT_TRANSLATE_NOOP(
        "QelSimSetup", "Pvm Execution.\nWait for get queues request timed out.\n");
const char *const checkTimedOutText = QT_TRANSLATE_NOOP(
        "QelSimSetup", "Pvm Execution.\nWait for distributed setup check timed out.\n");

// What a screen reader says while a request waits and when its answer came.
const char *const waitingText = QT_TRANSLATE_NOOP("QelSimSetup", "Waiting for the cluster");
const char *const startedText = QT_TRANSLATE_NOOP("QelSimSetup", "The cluster has started");

const char *const stopQuestionText =
        QT_TRANSLATE_NOOP("QelSimSetup", "Are you sure you want to stop the whole PVM cluster?\n");

const char *const localHostName = "localhost";
const char *const provideHostNameText = QT_TRANSLATE_NOOP("QelSimSetup", "Provide a host name\n");
const char *const useQueueListText = QT_TRANSLATE_NOOP(
        "QelSimSetup", "Use the get queue list button to obtain the available queues\n");
const char *const invalidHostText = QT_TRANSLATE_NOOP(
        "QelSimSetup", "Invalid host.\nChoose localhost or a host from the remote host list\n");

} // namespace

QTimer *QelSimSetup::watchdog() const
{
    return request ? request->watchdog() : nullptr;
}

void QelSimSetup::renewWatchdog()
{
    request.reset();
    request = std::make_unique<ClusterRequest>();
}

void QelSimSetup::awaitAnswer(void (QelSimSetup::*timeoutSlot)(), QWidget *origin)
{
    renewWatchdog();
    connect(request.get(), &ClusterRequest::answered, this, &QelSimSetup::endWait);
    connect(request.get(), &ClusterRequest::timedOut, this, timeoutSlot);
    // Armed before the host function runs: an answer given during the call
    // finds the request waiting and the dialog disabled, and undoes both.
    request->start(origin);
    setEnabled(false);
    Accessible::announce(this, tr(waitingText));
}

void QelSimSetup::answerArrived()
{
    // No answer checks which request waits: any of them ends the wait, also
    // one after the time-out, and one before any request.
    if (request)
        request->answer();
    else
        endWait();
}

void QelSimSetup::endWait()
{
    setEnabled(true);
    DialogCommon::focusField(request ? request->takeOrigin() : nullptr);
}

void QelSimSetup::takeAnswer(const ListRYXValue &list,
                             void (SimSetupData::*take)(const ListRYXValue &),
                             void (SimSetupData::*reconcile)(),
                             void (QelSimSetup::*load)(SimSetupData *))
{
    answerArrived();
    // A dialog that was never loaded has no record to take the list. Held
    // here, the record outlives a load that replaces it while the combo's
    // signals run.
    if (const std::shared_ptr<SimSetupData> record = setupData) {
        (record.get()->*take)(list);
        (record.get()->*reconcile)();
        (this->*load)(record.get());
    }
}

void QelSimSetup::startPvmClusterAction()
{
    QEL_TRACE("qelsimsetup startPvmClusterAction\n");
    awaitAnswer(&QelSimSetup::startPvmClusterActionFailed, ui->startButtonPvm);
    HostCalls::startCluster();
}

void QelSimSetup::stopPvmClusterAction()
{
    QEL_TRACE("in qelsimsetup stopPvmClusterAction\n");
    const int answer =
            QMessageBox::warning(this, DialogCommon::warningTitle(this), tr(stopQuestionText),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        HostCalls::haltCluster();
}

void QelSimSetup::getPvmClusterSetupAction()
{
    QEL_TRACE("in qelsimsetup getPvmClusterSetupAction\n");
    awaitAnswer(&QelSimSetup::getPvmClusterSetupActionFailed, ui->getHostListButtonPvm);
    HostCalls::requestHostList();
}

void QelSimSetup::getSimClusterQueuesAction()
{
    QEL_TRACE("in qelsimsetup getSimClusterQueuesAction\n");
    awaitAnswer(&QelSimSetup::getSimClusterQueuesActionFailed, ui->getQueueListButtonDistributed);
    // The host asks the queues of the given submit host, or of its own
    // default one when none is given.
    // An unchanged submit host goes as the bytes it came with.
    const QString submitHost = ui->submitHostPortFieldDistributed->text();
    const QByteArray bytes =
            setupData ? setupData->submitHostPortBytes(submitHost) : HostText::encode(submitHost);
    HostCalls::requestQueueList(bytes);
}

void QelSimSetup::checkDistributedSetupAction()
{
    QEL_TRACE("in qelsimsetup checkDistributedSetupAction\n");
    const QString host = ui->submitHostPortFieldDistributed->text();
    // A dialog that was never loaded knows no hosts.
    const QStringList hosts = setupData ? setupData->remoteHostList() : QStringList();
    if (host.isEmpty())
        displayWarning(tr(provideHostNameText));
    else if (!hosts.isEmpty() && (host == QLatin1String(localHostName) || hosts.contains(host)))
        displayWarning(tr(useQueueListText));
    else
        displayWarning(tr(invalidHostText));
}

void QelSimSetup::startPvmClusterActionSucceeded(int)
{
    QEL_TRACE("qelsimsetup startPvmClusterAction succeeded\n");
    answerArrived();
    Accessible::announce(this, tr(startedText));
}

void QelSimSetup::getPvmClusterSetupActionSucceeded(const ListRYXValue &list)
{
    QEL_TRACE("in qelsimsetup getPvmClusterSetupAction succeeded\n");
    const QPointer<QelSimSetup> self(this);
    takeAnswer(list, &SimSetupData::setRemoteHostListFromRyx, &SimSetupData::reconcileRemoteHost,
               &QelSimSetup::loadDialog_remoteHostList);
    if (self)
        Accessible::announce(this, tr("%n hosts", nullptr, ui->defaultRemoteHostCombo->count()));
}

void QelSimSetup::getSimClusterQueuesActionSucceeded(const ListRYXValue &list)
{
    QEL_TRACE("in qelsimsetup getSimClusterQueuesAction Succeeded\n");
    const QPointer<QelSimSetup> self(this);
    takeAnswer(list, &SimSetupData::setQueueListFromRyx, &SimSetupData::reconcileQueue,
               &QelSimSetup::loadDialog_queueList);
    if (self)
        Accessible::announce(this,
                             tr("%n queues", nullptr, ui->defaultQueueComboDistributed->count()));
}

void QelSimSetup::reportTimeOut(const char *text)
{
    // The warning box is modal, so the dialog stays disabled until the user
    // has read why. Host commands run inside the box's event loop.
    const QPointer<QelSimSetup> self(this);
    displayWarning(tr(text));
    if (self)
        endWait();
}

void QelSimSetup::startPvmClusterActionFailed()
{
    QEL_TRACE("qelsimsetup startPvmClusterAction failed\n");
    reportTimeOut(startTimedOutText);
}

void QelSimSetup::stopPvmClusterActionFailed()
{
    QEL_TRACE("in qelsimsetup stopPvmClusterAction failed\n");
    reportTimeOut(stopTimedOutText);
}

void QelSimSetup::getPvmClusterSetupActionFailed()
{
    QEL_TRACE("in qelsimsetup getPvmClusterSetupAction failed\n");
    reportTimeOut(hostDataTimedOutText);
}

void QelSimSetup::getSimClusterQueuesActionFailed()
{
    QEL_TRACE("in qelsimsetup getSimClusterQueuesAction Failed\n");
    reportTimeOut(queueDataTimedOutText);
}

void QelSimSetup::checkDistributedSetupActionFailed()
{
    QEL_TRACE("in qelsimsetup checkDistributedSetupAction Failed\n");
    reportTimeOut(checkTimedOutText);
}

void QelSimSetup::displayWarning(const QString &text)
{
    QEL_TRACE("QelSimSetup::displayWarning\n");
    DialogCommon::showWarning(this, text);
}
