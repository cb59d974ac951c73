// SPDX-License-Identifier: BSD-3-Clause
#include "combosignals.h"

#include <QComboBox>

// Both lambdas use the recorder as context object, so destroying it ends the connections before
// seen is gone.
ComboSignals::ComboSignals(QComboBox *combo)
{
    // Picks the int signal; where Qt also has a QString overload, the bare address would be
    // ambiguous.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { seen.append(QStringLiteral("index %1").arg(index)); });
    connect(combo, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { seen.append(QStringLiteral("text ") + text); });
}
