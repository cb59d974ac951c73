// SPDX-License-Identifier: BSD-3-Clause
#ifndef SLURMTIME_H
#define SLURMTIME_H

#include <QString>

namespace SlurmTime {

// A date and time as sbatch wants it, YYYY-MM-DDTHH:MM:SS, from the forms
// people type ("2027-03-01 14:30"); other texts ("now+1hour") unchanged.
QString fromTyped(const QString &text);

} // namespace SlurmTime

#endif // SLURMTIME_H
