#include "qelsimsetup.h"

QelSimSetup::QelSimSetup(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}
QelSimSetup::~QelSimSetup() = default;
void QelSimSetup::loadFromRyxInvokeArgs(const ListRYXValue &) {}
void QelSimSetup::startPvmClusterActionSucceeded(int) {}
void QelSimSetup::getPvmClusterSetupActionSucceeded(const ListRYXValue &) {}
void QelSimSetup::getSimClusterQueuesActionSucceeded(const ListRYXValue &) {}
void QelSimSetup::displayWarning(const QString &) {}
