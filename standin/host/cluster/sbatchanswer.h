// SPDX-License-Identifier: BSD-3-Clause
#ifndef SBATCHANSWER_H
#define SBATCHANSWER_H

#include <QString>
#include <QStringList>

// What sbatch prints, read in one place: the id of a job it took, and the
// job's name as it read it from a submission's arguments.
namespace SbatchAnswer {

// What sbatch --parsable printed when it took a job: its id, digits, and
// perhaps ";cluster". The id; empty when the output is anything else.
QString parsableId(const QString &output);

// sbatch's arguments that make it read `args` as it would submit them,
// print every option it read and submit nothing (it then asks a controller
// whether the job would run, which may fail at once).
QStringList readingArguments(const QStringList &args);

// The name of the job as sbatch read it, from what it printed (its standard
// error) with readingArguments(): its job name in any form sbatch takes (-J
// NAME, -JNAME, --job-name NAME, --job=NAME, ...), else "wrap", what sbatch
// calls a job of --wrap; empty when it printed no options.
QString nameRead(const QString &printed);

} // namespace SbatchAnswer

#endif // SBATCHANSWER_H
