// SPDX-License-Identifier: BSD-3-Clause
// The floor of the reader figure: the program starts as the host does (a
// QApplication), reads the list file whole, parses it with
// QJsonDocument::fromJson and walks every value, then ends. Out of memory it
// says so on standard error and ends with 3.

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cstdio>
#include <new>

namespace {

// Every value once, each text made a QString: the number of values and of
// characters, so that nothing is left unread.
qint64 walk(const QJsonValue &value)
{
    qint64 count = 1;
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            count += walk(element);
    } else if (value.isString()) {
        count += value.toString().size();
    }
    return count;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_readfloor LIST.json\n");
        return 2;
    }
    try {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bench_readfloor: %s cannot be opened\n", argv[1]);
            return 2;
        }
        const QByteArray bytes = file.readAll();
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (document.isNull()) {
            std::fprintf(stderr, "bench_readfloor: %s\n", qPrintable(error.errorString()));
            return 2;
        }
        std::printf("%lld values and characters\n", static_cast<long long>(walk(document.array())));
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "bench_readfloor: not enough memory\n");
        return 3;
    }
    return 0;
}
