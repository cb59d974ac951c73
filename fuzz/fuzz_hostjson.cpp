// SPDX-License-Identifier: BSD-3-Clause
// The host's JSON input over any bytes: a document JsonReader takes and that
// has a runtime value comes back the same through the transcript's writer
// and the reader again, and through the runtime's values and back; a
// document it refuses is refused with a line and a column; the scenario
// reader either takes the bytes, with steps numbered from 1, or says why not.
// No value handle outlives the round.

#include "fuzzinput.h"
#include "jsonreader.h"
#include "jsonvalues.h"
#include "ryxhost.h"
#include "runtimevalues.h"
#include "scenario.h"

#include <QCborArray>
#include <QCborMap>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzChecks::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *const target = "fuzz_hostjson";
    const int handles = ryxhost::liveHandles();
    {
        const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
        QCborValue json;
        QString error;
        if (!JsonReader::parse(bytes, &json, &error)) {
            if (!error.startsWith(QLatin1String("line ")))
                FuzzChecks::fail(target, QStringLiteral("a refusal without its place: ") + error);
        } else {
            QVariant value;
            if (JsonValues::toValue(json, QStringLiteral("x"), &value, &error)) {
                const QByteArray written = JsonValues::write(JsonValues::toJson(value));
                QCborValue again;
                QVariant valueAgain;
                if (!JsonReader::parse(written, &again, &error)
                    || !JsonValues::toValue(again, QStringLiteral("x"), &valueAgain, &error))
                    FuzzChecks::fail(
                            target, QStringLiteral("the host cannot read what it wrote: ") + error);
                if (valueAgain != value)
                    FuzzChecks::fail(target, QStringLiteral("a round trip changed the value"));
                if (RuntimeValues::fromRyx(RuntimeValues::toRyx(value)) != value)
                    FuzzChecks::fail(target,
                                     QStringLiteral("the runtime's value of it is another value"));
                if (JsonValues::write(JsonValues::toJson(valueAgain)) != written)
                    FuzzChecks::fail(target,
                                     QStringLiteral("a second round trip changed the text"));
            } else if (!error.startsWith(QLatin1String("x"))) {
                FuzzChecks::fail(target,
                                 QStringLiteral("a refusal that does not say where: ") + error);
            }
        }

        Scenario scenario;
        QString scenarioError;
        if (scenario.parse(bytes, &scenarioError)) {
            for (qsizetype i = 0; i < scenario.steps.size(); ++i) {
                if (scenario.steps.at(i).number != i + 1)
                    FuzzChecks::fail(target,
                                     QStringLiteral("step %1 is numbered %2")
                                             .arg(i + 1)
                                             .arg(scenario.steps.at(i).number));
            }
            scenario.unknownCommand([](const QString &name) { return name.size() % 2 == 0; });
        } else if (scenarioError.isEmpty()) {
            FuzzChecks::fail(target, QStringLiteral("a scenario refused without a message"));
        }
    }
    if (ryxhost::liveHandles() != handles)
        FuzzChecks::fail(target,
                         QStringLiteral("%1 value handles outlive the round")
                                 .arg(ryxhost::liveHandles() - handles));
    return 0;
}
