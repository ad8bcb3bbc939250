#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// A transfer's progress on one line of a terminal, drawn over itself:
// "Block: 12.5 of 40.0 MiB (31%)". Only on a terminal, and only once the
// transfer has taken more than a moment, so a quick download, or output that
// goes to a file or a pipe, shows nothing. Other output ends the line first.
class QJProgressLine
{
public:
    explicit QJProgressLine(std::FILE *stream);
    ~QJProgressLine();
    QJProgressLine(const QJProgressLine &) = delete;
    QJProgressLine &operator=(const QJProgressLine &) = delete;

    // The bytes so far of `what`, and its length (-1 when not known). A new
    // `what`, or fewer bytes than before, is a new transfer.
    void update(const QString &what, qint64 received, qint64 total);
    // Ends a drawn line, so that what follows starts a line of its own.
    void end();

private:
    std::FILE *m_stream;
    bool m_terminal;
    QString m_what;
    qint64 m_received = 0;
    QElapsedTimer m_started;
    QElapsedTimer m_drawn;
    bool m_showing = false;
};
