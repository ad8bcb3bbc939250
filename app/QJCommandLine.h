#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

// One `cairns` command's command line, read by QCommandLineParser: the
// options it takes, its own help text, and usage errors told in one line
// that says what is wrong, the valid option or command nearest a mistyped
// one, and where the help is:
//
//   cairns publish: unknown option "--ouput": did you mean "--out"? See 'cairns publish --help'.
class QJCommandLine
{
public:
    // `command` as the user types it ("cairns site new"); `help` its help text.
    QJCommandLine(const QString &command, const char *help);

    // The command's options; --help and -h come with parse().
    void addOptions(const QList<QCommandLineOption> &options);
    // Leaves everything from the first positional argument on unread: the
    // options of a command that follows.
    void leaveArgumentsAfterCommand()
    {
        m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    }
    // The values read.
    const QCommandLineParser &parser() const { return m_parser; }

    // Reads the arguments after the command's name. On --help it prints the
    // help, on a usage error the error's line, and answers the exit code to
    // end with; none when the command is to run.
    std::optional<int> parse(const QStringList &arguments);
    // The positional arguments read.
    QStringList positional() const { return m_parser.positionalArguments(); }

    // Prints the usage error line and answers the usage exit code.
    int usageError(const QString &message) const;
    // The same for a name that is none of the candidates (a command, a
    // sub-command): what it is, and the nearest candidate when one is near.
    int unknownName(const char *what, const QString &name, const QStringList &candidates) const;
    int showHelp() const;
    // For a command made of sub-commands: the help on --help, or the usage
    // error for a missing or unknown sub-command, and the exit code to end
    // with; none when `name` is one of `subCommands`.
    std::optional<int> checkSubCommand(const QString &name, const QStringList &subCommands) const;

private:
    QString m_command;
    const char *m_help;
    QCommandLineParser m_parser;
    // Every option name as typed: "--out", "-o".
    QStringList m_names;
};
