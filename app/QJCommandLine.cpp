/*
 * Wraps a QCommandLineParser for one command and turns its failures into single-line usage errors
 * on stderr that point at the command's --help. addOptions() records every typed form of each
 * option name so that unknownName() can suggest the nearest one, and parse() adds -h/--help itself
 * before reading.
 */
#include "QJCommandLine.h"

#include "QJClosestName.h"
#include "QJExitCode.h"

#include <QRegularExpression>

#include <cstdio>

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// How the user typed an option name the parser hands back without its dashes.
QString dashed(const QString &name)
{
    // One-letter names take a single dash and longer ones two: "o" becomes "-o", "out" becomes
    // "--out".
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

} // namespace

QJCommandLine::QJCommandLine(const QString &command, const char *help)
    : m_command(command), m_help(help)
{
    // With this mode "-page" is read as the long option --page, not as the letters p, a, g, e.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
}

void QJCommandLine::addOptions(const QList<QCommandLineOption> &options)
{
    for (const QCommandLineOption &option : options) {
        m_parser.addOption(option);
        for (const QString &name : option.names())
            m_names << dashed(name);
    }
}

std::optional<int> QJCommandLine::parse(const QStringList &arguments)
{
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    addOptions({help});
    // The parser takes the first argument as the program's name.
    if (!m_parser.parse(QStringList{m_command} + arguments)) {
        const QStringList unknown = m_parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            // Only the first unknown option is reported, matched against every typed name added so
            // far, -h and --help included.
            return unknownName("option", dashed(unknown.first()), m_names);
        }
        // The parser's own texts, in this program's form: "Missing value after '--out'."
        static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
        static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'\\.$"));
        const QString text = m_parser.errorText();
        if (const auto match = missing.match(text); match.hasMatch())
            return usageError(match.captured(1) + QStringLiteral(" needs a value"));
        if (const auto found = unexpected.match(text); found.hasMatch())
            return usageError(found.captured(1).section(QLatin1Char('='), 0, 0) + QStringLiteral(" takes no value"));
        return usageError(text);
    }
    // --help is answered only after a successful parse, so a wrong option beside it still gives
    // the usage error.
    if (m_parser.isSet(help))
        return showHelp();
    return std::nullopt;
}

int QJCommandLine::usageError(const QString &message) const
{
    std::fprintf(stderr, "%s: %s. See '%s --help'.\n", qPrintable(m_command), qPrintable(message),
                 qPrintable(m_command));
    return QJExitCode::Usage;
}

int QJCommandLine::unknownName(const char *what, const QString &name, const QStringList &candidates) const
{
    QString message = QStringLiteral("unknown %1 %2").arg(QLatin1String(what), quoted(name));
    const QString closest = QJClosestName::closest(name, candidates);
    if (!closest.isNull())
        message += QStringLiteral(": did you mean %1?").arg(quoted(closest));
    // A question ends the sentence itself.
    std::fprintf(stderr, "%s: %s%s See '%s --help'.\n", qPrintable(m_command), qPrintable(message),
                 closest.isNull() ? "." : "", qPrintable(m_command));
    return QJExitCode::Usage;
}

std::optional<int> QJCommandLine::checkSubCommand(const QString &name, const QStringList &subCommands) const
{
    if (name == QLatin1String("--help") || name == QLatin1String("-h"))
        return showHelp();
    if (subCommands.contains(name))
        return std::nullopt;
    if (!name.isEmpty())
        return unknownName("sub-command", name, subCommands);
    // The last comma becomes "or": "list, search, show or uninstall".
    QString listed = subCommands.join(QStringLiteral(", "));
    if (subCommands.size() > 1)
        listed.replace(listed.lastIndexOf(QStringLiteral(", ")), 2, QStringLiteral(" or "));
    return usageError(QStringLiteral("give a sub-command: ") + listed);
}

int QJCommandLine::showHelp() const
{
    std::fputs(m_help, stdout);
    return QJExitCode::Ok;
}
