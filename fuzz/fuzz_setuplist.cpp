// SPDX-License-Identifier: BSD-3-Clause
// The setup list reader and writer over any list: what the reader makes of
// a list, the writer sends in the host's shape, and reading that and writing
// it again changes nothing (for a list that lacks elements, from the next
// round on). No value handle outlives the round.

#include "fuzzinput.h"
#include "listryxvalue.h"
#include "ryxhost.h"
#include "simsetupdata.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzChecks::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *const target = "fuzz_setuplist";
    const int handles = ryxhost::liveHandles();
    {
        FuzzInput input(data, size);
        // Mostly a list of about the right shape, now and then anything.
        const bool anything = input.byte() >= 224;
        const RYXValue value = anything ? input.anyValue() : input.setupList();
        ListRYXValue list;
        ryxhost::toList(value, &list);

        const QStringList entries = SimSetupData::toStringList(list);
        if (entries.size() != list.get_length())
            FuzzChecks::fail(target,
                             QStringLiteral("toStringList gave %1 entries of %2 elements")
                                     .arg(entries.size())
                                     .arg(list.get_length()));

        SimSetupData first;
        first.readFromRyxList(list);
        const ListRYXValue sent = first.toRyxList();
        const QString shape = FuzzChecks::setupShapeError(sent);
        if (!shape.isEmpty())
            FuzzChecks::fail(target, shape);

        // A list of the host's shape comes back the same from its second
        // round trip on. Of a list that lacks an element, the record keeps
        // what a fresh one holds, which the reader would not give (a start
        // mode of 0 reads as 1): there the third round trip changes nothing.
        const bool wellShaped = FuzzChecks::setupShapeError(value).isEmpty();
        ListRYXValue before = sent;
        if (!wellShaped) {
            SimSetupData again;
            again.readFromRyxList(sent);
            before = again.toRyxList();
        }
        SimSetupData second;
        second.readFromRyxList(before);
        const ListRYXValue after = second.toRyxList();
        if (!FuzzChecks::same(after, before))
            FuzzChecks::fail(target,
                             QStringLiteral("a round trip changed the list: ")
                                     + FuzzChecks::difference(before, after));
    }
    if (ryxhost::liveHandles() != handles)
        FuzzChecks::fail(target,
                         QStringLiteral("%1 value handles outlive the round")
                                 .arg(ryxhost::liveHandles() - handles));
    return 0;
}
