#include "qeladvancedsimsetup.h"

QelAdvancedSimSetup::QelAdvancedSimSetup(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}
QelAdvancedSimSetup::~QelAdvancedSimSetup() = default;
void QelAdvancedSimSetup::loadFromRyxInvokeArgs(const ListRYXValue &) {}
