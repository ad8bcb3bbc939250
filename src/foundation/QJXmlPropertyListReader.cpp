#include "QJXmlPropertyListReader.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The nesting QJPropertyList accepts: a value may have at most this many
// containers above it.
constexpr size_t kMaxDepth = 64;

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kReferenceDateSeconds = 978307200;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar;
// the month may be 1 to 12, the day any number (it counts on linearly).
qint64 daysFromCivil(qint64 year, int month, qint64 day)
{
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// One parse. The cursor moves the way libplist's does, so that what it
// accepts, and where it stops, are the same; every failure answers false and
// the caller hands the text to libplist.
class Parser
{
public:
    explicit Parser(QByteArrayView xml) : m_pos(xml.data()), m_end(xml.data() + xml.size()) {}

    std::optional<QVariant> parse();

private:
    enum class Open : char { Plist, Dict, Array };

    // An open container. Its value joins its parent when it closes, under the
    // key that was pending when it opened.
    struct Frame
    {
        bool dictionary = false;
        QVariantMap map;
        QVariantList list;
        QString key;

        QVariant take() { return dictionary ? QVariant(map) : QVariant(list); }
    };

    // A value's text: the bytes between its tags, when there are any.
    struct Text
    {
        const char *begin = nullptr;
        qsizetype length = 0;
    };

    void skipSpaces();
    bool skipQuoted();
    void findChar(char c);
    bool findString(std::string_view text, bool skipQuotes);
    bool findAnyOf(std::string_view chars, bool skipQuotes);
    bool startsWith(std::string_view text) const;
    bool skipPast(std::string_view text, bool skipQuotes);

    bool skipMarkup();
    std::optional<Text> valueText(std::string_view tag, bool skipLeadingSpaces);
    std::optional<QString> unescapedText(const Text &text);
    QString keyName(const Text &text);

    std::optional<QVariant> integerValue(std::string_view tag, bool empty);
    std::optional<QVariant> realValue(std::string_view tag, bool empty);
    std::optional<QVariant> booleanValue(std::string_view tag, bool empty, bool value);
    std::optional<QVariant> stringValue(std::string_view tag, bool empty);
    std::optional<QVariant> dataValue(std::string_view tag, bool empty);
    std::optional<QVariant> dateValue(std::string_view tag, bool empty);

    std::optional<QVariant> primitiveValue(std::string_view tag, bool empty);
    bool add(QVariant value);
    std::string_view openName() const;
    bool openContainer(bool dictionary, bool empty);
    std::optional<QVariant> closeContainer();

    const char *m_pos;
    const char *m_end;
    std::vector<Open> m_open;
    std::vector<Frame> m_frames;
    std::optional<QString> m_pendingKey;
    // Dictionary keys repeat from item to item: one shared text for each.
    std::unordered_map<std::string_view, QString> m_keys;
};

void Parser::skipSpaces()
{
    while (m_pos < m_end && isSpace(*m_pos))
        ++m_pos;
}

// At a double quote: moves to its partner, or to the end when there is none.
bool Parser::skipQuoted()
{
    ++m_pos;
    findChar('"');
    return m_pos < m_end;
}

void Parser::findChar(char c)
{
    const void *found = std::memchr(m_pos, c, size_t(m_end - m_pos));
    m_pos = found ? static_cast<const char *>(found) : m_end;
}

// Moves to the next occurrence of `text`, stepping over quoted parts when asked.
// Like libplist, it looks no further than the last place the text would fit and
// stops there, so the caller checks what it found.
bool Parser::findString(std::string_view text, bool skipQuotes)
{
    while (m_end - m_pos > qsizetype(text.size())) {
        if (startsWith(text))
            return true;
        if (skipQuotes && *m_pos == '"' && !skipQuoted())
            return false;
        ++m_pos;
    }
    return true;
}

bool Parser::findAnyOf(std::string_view chars, bool skipQuotes)
{
    while (m_pos < m_end) {
        if (skipQuotes && *m_pos == '"' && !skipQuoted())
            return false;
        if (chars.find(*m_pos) != std::string_view::npos)
            return true;
        ++m_pos;
    }
    return false;
}

bool Parser::startsWith(std::string_view text) const
{
    return size_t(m_end - m_pos) >= text.size() && std::memcmp(m_pos, text.data(), text.size()) == 0;
}

bool Parser::skipPast(std::string_view text, bool skipQuotes)
{
    findString(text, skipQuotes);
    if (!startsWith(text))
        return false;
    m_pos += text.size();
    return true;
}

// After "<": a processing instruction, a comment or a DOCTYPE without an
// internal subset. Answers false for anything else starting "<!".
bool Parser::skipMarkup()
{
    if (*m_pos == '?')
        return skipPast("?>", true);
    if (m_end - m_pos > 3 && startsWith("!--")) {
        m_pos += 3;
        return skipPast("-->", false);
    }
    if (m_end - m_pos > 8 && startsWith("!DOCTYPE")) {
        m_pos += 8;
        while (m_pos < m_end) {
            if (!findAnyOf(" \t\r\n[>", true))
                return false;
            if (*m_pos == '[')
                return false; // an internal subset: libplist's to read
            if (*m_pos == '>') {
                ++m_pos;
                return true;
            }
            skipSpaces();
        }
        return true;
    }
    return false;
}

// The text of a value up to its closing tag, which it consumes. Comments and
// CDATA inside a value are left to libplist.
std::optional<Parser::Text> Parser::valueText(std::string_view tag, bool skipLeadingSpaces)
{
    if (skipLeadingSpaces)
        skipSpaces();
    const char *begin = m_pos;
    findChar('<');
    if (m_pos >= m_end)
        return std::nullopt;
    const char *close = m_pos;
    ++m_pos;
    if (m_pos >= m_end || *m_pos != '/')
        return std::nullopt;
    ++m_pos;
    if (m_end - m_pos <= qsizetype(tag.size()) || std::memcmp(m_pos, tag.data(), tag.size()) != 0)
        return std::nullopt;
    m_pos += tag.size();
    skipSpaces();
    if (m_pos >= m_end || *m_pos != '>')
        return std::nullopt;
    ++m_pos;
    if (close == begin)
        return Text{};
    return Text{begin, qsizetype(close - begin)};
}

// Text with its entity and character references replaced, as libplist replaces
// them: a name is known by its first letters ("&ampx;" is "&"), and a final
// "&" stays as it is.
std::optional<QString> Parser::unescapedText(const Text &text)
{
    const char *begin = text.begin ? text.begin : m_pos;
    const char *end = begin + text.length;
    const char *amp = static_cast<const char *>(std::memchr(begin, '&', size_t(text.length)));
    if (!amp)
        return QString::fromUtf8(begin, text.length);
    QByteArray bytes;
    bytes.reserve(text.length);
    const char *from = begin;
    while (amp && amp < end - 1) {
        bytes.append(from, amp - from);
        const char *name = amp + 1;
        const char *semicolon = static_cast<const char *>(std::memchr(name, ';', size_t(end - name)));
        if (!semicolon || semicolon == name)
            return std::nullopt;
        const std::string_view entity(name, size_t(semicolon - name));
        if (entity.substr(0, 3) == "amp")
            bytes.append('&');
        else if (entity.substr(0, 4) == "apos")
            bytes.append('\'');
        else if (entity.substr(0, 4) == "quot")
            bytes.append('"');
        else if (entity.substr(0, 2) == "lt")
            bytes.append('<');
        else if (entity.substr(0, 2) == "gt")
            bytes.append('>');
        else if (entity[0] == '#') {
            const bool hex = entity.size() > 1 && (entity[1] == 'x' || entity[1] == 'X');
            if (entity.size() > 8 || entity.size() < (hex ? 3u : 2u))
                return std::nullopt;
            // strtoull as libplist calls it: it also takes leading spaces and a sign.
            char *stop = nullptr;
            const unsigned long long code = std::strtoull(name + (hex ? 2 : 1), &stop, hex ? 16 : 10);
            if (code == 0 || code > 0x10FFFF || stop != semicolon)
                return std::nullopt;
            // UTF-8 of the code point; surrogates too, which decode as libplist's do.
            if (code >= 0x10000) {
                bytes.append(char(0xF0 | (code >> 18)));
                bytes.append(char(0x80 | ((code >> 12) & 0x3F)));
                bytes.append(char(0x80 | ((code >> 6) & 0x3F)));
            } else if (code >= 0x800) {
                bytes.append(char(0xE0 | (code >> 12)));
                bytes.append(char(0x80 | ((code >> 6) & 0x3F)));
            } else if (code >= 0x80) {
                bytes.append(char(0xC0 | (code >> 6)));
            }
            bytes.append(char(code >= 0x80 ? 0x80 | (code & 0x3F) : code));
        } else {
            return std::nullopt;
        }
        from = semicolon + 1;
        amp = static_cast<const char *>(std::memchr(from, '&', size_t(end - from)));
    }
    bytes.append(from, end - from);
    return QString::fromUtf8(bytes);
}

QString Parser::keyName(const Text &text)
{
    const std::string_view bytes(text.begin, size_t(text.length));
    const auto found = m_keys.find(bytes);
    if (found != m_keys.end())
        return found->second;
    QString name = QString::fromUtf8(text.begin, text.length);
    m_keys.emplace(bytes, name);
    return name;
}

// libplist reads an integer with strtoull, base 0, after one optional sign; the
// bits of the result are the value, so "-0x10" is -16 and "--1" is 1.
std::optional<QVariant> Parser::integerValue(std::string_view tag, bool empty)
{
    if (empty)
        return QVariant(qint64(0));
    const std::optional<Text> text = valueText(tag, true);
    if (!text)
        return std::nullopt;
    if (!text->begin)
        return QVariant(qint64(0));
    // The closing tag's "<" ends the number, so the bytes need no terminator.
    const char *digits = text->begin;
    const bool negative = *digits == '-';
    if (negative || *digits == '+')
        ++digits;
    quint64 bits = std::strtoull(digits, nullptr, 0);
    if (negative)
        bits = 0 - bits;
    return QVariant(qint64(bits));
}

std::optional<QVariant> Parser::realValue(std::string_view tag, bool empty)
{
    if (empty)
        return QVariant(0.0);
    const std::optional<Text> text = valueText(tag, true);
    if (!text)
        return std::nullopt;
    return QVariant(text->begin ? std::atof(text->begin) : 0.0);
}

// libplist takes any text between <true> and </true>.
std::optional<QVariant> Parser::booleanValue(std::string_view tag, bool empty, bool value)
{
    if (!empty && !valueText(tag, true))
        return std::nullopt;
    return QVariant(value);
}

std::optional<QVariant> Parser::stringValue(std::string_view tag, bool empty)
{
    if (empty)
        return QVariant(QString::fromUtf8(m_pos, 0));
    const std::optional<Text> text = valueText(tag, false);
    if (!text)
        return std::nullopt;
    std::optional<QString> string = unescapedText(*text);
    if (!string)
        return std::nullopt;
    return QVariant(std::move(*string));
}

// Plain base64 (whitespace between the characters, "=" only at the end) is
// decoded here; anything looser is libplist's to decode its own way.
std::optional<QVariant> Parser::dataValue(std::string_view tag, bool empty)
{
    if (empty)
        return QVariant(QByteArray());
    const std::optional<Text> text = valueText(tag, true);
    if (!text)
        return std::nullopt;
    if (!text->begin)
        return QVariant(QByteArray());
    QByteArray base64;
    base64.reserve(text->length);
    int padding = 0;
    for (qsizetype i = 0; i < text->length; ++i) {
        const char c = text->begin[i];
        if (isSpace(c))
            continue;
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
            || c == '/';
        if (c == '=')
            ++padding;
        else if (!letter || padding > 0)
            return std::nullopt;
        base64.append(c);
    }
    if (base64.size() % 4 != 0 || padding > 2 || base64.size() == padding)
        return std::nullopt;
    return QVariant(QByteArray::fromBase64(base64));
}

// libplist reads a date of 11 to 31 bytes with strptime, keeping the fields it
// read before any mismatch, and adds them up without normalising; any other
// length is the Unix epoch, and <date/> the reference date.
std::optional<QVariant> Parser::dateValue(std::string_view tag, bool empty)
{
    static const QDateTime reference = QDateTime::fromSecsSinceEpoch(kReferenceDateSeconds, Qt::UTC);
    if (empty)
        return QVariant(reference);
    const std::optional<Text> text = valueText(tag, true);
    if (!text)
        return std::nullopt;
    qint64 seconds = 0;
    if (text->begin && text->length >= 11 && text->length < 32) {
        char copy[32];
        std::memcpy(copy, text->begin, size_t(text->length));
        copy[text->length] = '\0';
        std::tm fields{};
        strptime(copy, "%Y-%m-%dT%H:%M:%SZ", &fields);
        if (fields.tm_mon < 0 || fields.tm_mon > 11)
            return std::nullopt;
        const qint64 days = daysFromCivil(1900 + qint64(fields.tm_year), fields.tm_mon + 1, fields.tm_mday);
        seconds = days * 86400 + fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
    }
    // libplist hands a date over as 32-bit seconds; beyond them it is its own.
    const qint64 sinceReference = seconds - kReferenceDateSeconds;
    if (sinceReference < std::numeric_limits<qint32>::min() || sinceReference > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return QVariant(reference.addSecs(sinceReference));
}

// Places a value in the innermost open container.
bool Parser::add(QVariant value)
{
    if (m_frames.size() > kMaxDepth)
        return false;
    Frame &parent = m_frames.back();
    if (!parent.dictionary) {
        parent.list.append(std::move(value));
        return true;
    }
    if (!m_pendingKey)
        return false;
    parent.map.insert(*m_pendingKey, std::move(value));
    return true;
}

std::string_view Parser::openName() const
{
    switch (m_open.back()) {
    case Open::Plist:
        return "plist";
    case Open::Dict:
        return "dict";
    case Open::Array:
        return "array";
    }
    return {};
}

// Opens a container. The root stays open even when written empty: what follows
// it goes into it, as in libplist.
bool Parser::openContainer(bool dictionary, bool empty)
{
    const bool root = m_frames.empty();
    if (!root && (m_frames.size() > kMaxDepth || (m_frames.back().dictionary && !m_pendingKey)))
        return false;
    if (!root && empty)
        return add(dictionary ? QVariant(QVariantMap()) : QVariant(QVariantList()));
    Frame frame;
    frame.dictionary = dictionary;
    if (!root && m_frames.back().dictionary)
        frame.key = *m_pendingKey;
    m_frames.push_back(std::move(frame));
    if (!empty)
        m_open.push_back(dictionary ? Open::Dict : Open::Array);
    return true;
}

// Closes the innermost container into its parent; the root's value, once it
// closes, is the result.
std::optional<QVariant> Parser::closeContainer()
{
    m_open.pop_back();
    Frame closed = std::move(m_frames.back());
    m_frames.pop_back();
    if (m_frames.empty())
        return closed.take();
    Frame &parent = m_frames.back();
    if (parent.dictionary)
        parent.map.insert(closed.key, closed.take());
    else
        parent.list.append(closed.take());
    return std::nullopt;
}

std::optional<QVariant> Parser::primitiveValue(std::string_view tag, bool empty)
{
    if (tag == "string" || tag == "key")
        return stringValue(tag, empty);
    if (tag == "integer")
        return integerValue(tag, empty);
    if (tag == "real")
        return realValue(tag, empty);
    if (tag == "true" || tag == "false")
        return booleanValue(tag, empty, tag == "true");
    if (tag == "data")
        return dataValue(tag, empty);
    if (tag == "date")
        return dateValue(tag, empty);
    return std::nullopt;
}

std::optional<QVariant> Parser::parse()
{
    bool hasContent = false;
    while (m_pos < m_end) {
        skipSpaces();
        if (m_pos >= m_end)
            break;
        if (*m_pos != '<')
            return std::nullopt;
        ++m_pos;
        if (m_pos >= m_end)
            return std::nullopt;
        if (*m_pos == '?' || *m_pos == '!') {
            if (!skipMarkup())
                return std::nullopt;
            continue;
        }
        // The tag's name runs to a space or an angle bracket; attributes are
        // stepped over, quoted values whole; "/" before ">" makes it empty.
        const char *nameStart = m_pos;
        if (!findAnyOf(" \r\n\t<>", false))
            return std::nullopt;
        std::string_view tag(nameStart, size_t(m_pos - nameStart));
        if (*m_pos != '>' && !findAnyOf("<>", true))
            return std::nullopt;
        if (*m_pos != '>')
            return std::nullopt;
        const bool empty = m_pos[-1] == '/';
        if (empty)
            tag = tag.substr(0, std::min(tag.size(), size_t(m_pos - nameStart - 1)));
        if (tag.empty())
            return std::nullopt;
        ++m_pos;

        if (tag == "plist") {
            hasContent = false;
            if (m_open.empty() && !m_frames.empty())
                break; // a second top-level <plist> ends the reading
            if (empty)
                return std::nullopt;
            m_open.push_back(Open::Plist);
            continue;
        }
        if (tag == "/plist") {
            if (!hasContent || m_open.empty() || m_open.back() != Open::Plist)
                return std::nullopt;
            m_open.pop_back();
            continue;
        }
        hasContent = true;

        if (tag[0] == '/') {
            if (m_open.empty() || tag.substr(1) != openName())
                return std::nullopt;
            m_pendingKey.reset();
            if (std::optional<QVariant> root = closeContainer())
                return root;
            continue;
        }
        if (tag == "dict" || tag == "array") {
            if (!openContainer(tag == "dict", empty))
                return std::nullopt;
            m_pendingKey.reset();
            continue;
        }
        if (tag == "key" && !empty && !m_pendingKey && !m_frames.empty() && m_frames.back().dictionary) {
            const std::optional<Text> text = valueText(tag, false);
            if (!text)
                return std::nullopt;
            const bool plain = text->begin && !std::memchr(text->begin, '&', size_t(text->length));
            std::optional<QString> name = plain ? keyName(*text) : unescapedText(*text);
            if (!name)
                return std::nullopt;
            m_pendingKey = std::move(*name);
            continue;
        }
        std::optional<QVariant> value = primitiveValue(tag, empty);
        if (!value)
            return std::nullopt;
        if (m_frames.empty())
            return value; // a root that is no container ends the reading
        if (!add(std::move(*value)))
            return std::nullopt;
        m_pendingKey.reset();
    }
    if (!m_open.empty() || m_frames.empty())
        return std::nullopt;
    // Only a root written empty is still open here.
    return m_frames.front().take();
}

} // namespace

std::optional<QVariant> QJXmlPropertyListReader::read(QByteArrayView xml)
{
    // A NUL byte ends libplist's names and keys early and blanks the text after
    // it; such text is left to libplist.
    if (xml.isEmpty() || std::memchr(xml.data(), '\0', size_t(xml.size())) != nullptr)
        return std::nullopt;
    return Parser(xml).parse();
}
