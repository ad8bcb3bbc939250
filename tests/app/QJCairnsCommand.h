#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// What a program run by a test answered.
struct CommandResult {
    bool timedOut = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program and keeps what it answered. A run that outlasts the time
// limit is killed and answered as timed out. `setup` may prepare the process
// further before it starts.
inline CommandResult runCommand(const QString &program, const QStringList &arguments,
                                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                                int timeoutMilliseconds = 60000, const std::function<void(QProcess &)> &setup = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (setup)
        setup(process);
    process.start(program, arguments);
    CommandResult run;
    if (!process.waitForFinished(timeoutMilliseconds)) {
        process.kill();
        process.waitForFinished();
        run.timedOut = true;
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Runs the built `cairns` program.
inline CommandResult cairns(const QStringList &arguments,
                            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                            int timeoutMilliseconds = 60000)
{
    return runCommand(QStringLiteral(CAIRNS_BINARY_DIR "/bin/cairns"), arguments, environment, timeoutMilliseconds);
}
