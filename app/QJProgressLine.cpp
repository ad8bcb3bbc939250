#include "QJProgressLine.h"

#include <unistd.h>

namespace {

// How long a transfer runs before its progress is shown, and how often it is
// drawn after that.
constexpr qint64 momentMs = 1000;
constexpr qint64 redrawMs = 100;

QString mebibytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1);
}

} // namespace

QJProgressLine::QJProgressLine(std::FILE *stream) : m_stream(stream), m_terminal(isatty(fileno(stream)) == 1) {}

QJProgressLine::~QJProgressLine()
{
    end();
}

void QJProgressLine::update(const QString &what, qint64 received, qint64 total)
{
    if (!m_terminal)
        return;
    if (what != m_what || received < m_received || !m_started.isValid()) {
        end();
        m_what = what;
        m_started.start();
    }
    m_received = received;
    if (m_started.elapsed() < momentMs || (m_drawn.isValid() && m_drawn.elapsed() < redrawMs && received != total))
        return;
    m_drawn.start();
    const QString amount = total > 0 ? QStringLiteral("%1 of %2 MiB (%3%)")
                                           .arg(mebibytes(received), mebibytes(total))
                                           .arg(received * 100 / total)
                                     : QStringLiteral("%1 MiB").arg(mebibytes(received));
    // Back to the line's start and clear it: the new text may be shorter.
    std::fprintf(m_stream, "\r\033[K%s: %s", qPrintable(m_what), qPrintable(amount));
    std::fflush(m_stream);
    m_showing = true;
}

void QJProgressLine::end()
{
    if (m_showing)
        std::fputc('\n', m_stream);
    m_showing = false;
    m_started.invalidate();
    m_drawn.invalidate();
    m_received = 0;
}
