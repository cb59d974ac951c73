#ifndef QELADVANCEDSIMSETUP_H
#define QELADVANCEDSIMSETUP_H

// Placeholder until the advanced job setup dialog lands: the interface the
// plug-in's command handler uses.
#include <QDialog>

class ListRYXValue;

class QelAdvancedSimSetup : public QDialog
{
    Q_OBJECT
public:
    explicit QelAdvancedSimSetup(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~QelAdvancedSimSetup() override;

    void loadFromRyxInvokeArgs(const ListRYXValue &list);
};

#endif // QELADVANCEDSIMSETUP_H
