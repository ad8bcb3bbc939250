#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// Runs the built `cairns` program and keeps what it answered.
struct CommandResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// `setup` may prepare the process further before it starts.
inline CommandResult cairns(const QStringList &arguments,
                            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                            const std::function<void(QProcess &)> &setup = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (setup)
        setup(process);
    process.start(QStringLiteral(CAIRNS_BINARY_DIR "/bin/cairns"), arguments);
    CommandResult run;
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
