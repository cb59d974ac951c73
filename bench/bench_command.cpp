// SPDX-License-Identifier: BSD-3-Clause
// The floor of the engine paths: the engine commands a request makes, run
// one after another through QProcess from a running event loop, as the host
// runs them, without the host, the plug-in or the dialog. Prints the
// milliseconds from the first start to the last command's output read.
//
//   bench_command [--input TEXT] PROGRAM ARGS... [-- PROGRAM ARGS...]...
//
// TEXT (with \n for a line break) goes to the standard input of each.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QByteArray input;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--input")) {
        input = arguments.at(1).toUtf8().replace("\\n", "\n");
        arguments = arguments.mid(2);
    }
    QList<QStringList> commands{ {} };
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--"))
            commands.append(QStringList());
        else
            commands.last().append(argument);
    }
    if (commands.first().isEmpty()) {
        std::fprintf(stderr, "usage: bench_command [--input TEXT] PROGRAM ARGS... [-- ...]\n");
        return 2;
    }
    QElapsedTimer timer;
    QProcess process;
    int next = 0;
    int status = 0;
    const auto startNext = [&] {
        const QStringList command = commands.at(next++);
        process.start(command.first(), command.mid(1));
        process.write(input);
        process.closeWriteChannel();
    };
    // Qt 5 overloads finished() with the exit status alone.
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &app,
                     [&](int code) {
                         process.readAllStandardOutput();
                         status |= code;
                         if (next < commands.size()) {
                             startNext();
                             return;
                         }
                         std::printf("%.2f\n", double(timer.nsecsElapsed()) / 1e6);
                         app.exit(status == 0 ? 0 : 1);
                     });
    QObject::connect(&process, &QProcess::errorOccurred, &app, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            app.exit(1);
    });
    QTimer::singleShot(0, &app, [&] {
        timer.start();
        startNext();
    });
    return app.exec();
}
