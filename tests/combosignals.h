// SPDX-License-Identifier: BSD-3-Clause
#ifndef COMBOSIGNALS_H
#define COMBOSIGNALS_H

#include <QObject>
#include <QStringList>

class QComboBox;

// Records, in order, the current-item signals a combo box emits while the
// recorder lives: "index N" for currentIndexChanged, "text T" for
// currentTextChanged. A slot connected to either sees exactly these.
class ComboSignals : public QObject
{
public:
    explicit ComboSignals(QComboBox *combo);

    QStringList seen;
};

#endif // COMBOSIGNALS_H
