#ifndef QELSIMSETUP_H
#define QELSIMSETUP_H

// Placeholder until the simulation setup dialog lands: the interface the
// plug-in's command handlers use.
#include <QDialog>

class ListRYXValue;

class QelSimSetup : public QDialog
{
    Q_OBJECT
public:
    explicit QelSimSetup(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~QelSimSetup() override;

    void loadFromRyxInvokeArgs(const ListRYXValue &list);
    void startPvmClusterActionSucceeded(int value);
    void getPvmClusterSetupActionSucceeded(const ListRYXValue &list);
    void getSimClusterQueuesActionSucceeded(const ListRYXValue &list);
    void displayWarning(const QString &text);
};

#endif // QELSIMSETUP_H
