// SPDX-License-Identifier: BSD-3-Clause
#ifndef FUZZINPUT_H
#define FUZZINPUT_H

#include "ryxvalue.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

// Turns a fuzzer's bytes into runtime values: every byte read decides a kind,
// a length or a text, so that the fuzzer explores kinds, lengths, nesting and
// texts of any bytes. Past the end of the input every read gives zeros.
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) { }

    bool atEnd() const { return m_at >= m_size; }
    std::uint8_t byte();
    int integer();
    std::string bytes(std::size_t length);

    // Any value: an integer, a string (up to 64 KiB of any bytes, NUL
    // included) or a list of up to 32 values, nested up to `depth` levels.
    RYXValue anyValue(int depth = 6);
    // A settings list built on its expected shape: each place usually
    // holds a value of the kind it expects, but may hold any value instead,
    // be left out, or be followed by an extra value.
    RYXValue setupList();

private:
    RYXValue text();
    RYXValue shaped(const char *&shape);

    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

namespace FuzzChecks {

// Whether two runtime values are equal: the same kind, the same integer or
// bytes, lists of equal elements.
bool same(const RYXValue &a, const RYXValue &b);
// Where two values first differ and how, for a failure message.
QString difference(const RYXValue &a, const RYXValue &b,
                   const QString &where = QStringLiteral("list"));
// Why `list` is not of the shape of a settings list the plug-in
// sends; empty when it is.
QString setupShapeError(const RYXValue &list);
// The offscreen application every target runs in; for LLVMFuzzerInitialize.
void startApplication();
// Stops the process with a message: a check failed.
[[noreturn]] void fail(const char *target, const QString &message);

} // namespace FuzzChecks

#endif // FUZZINPUT_H
