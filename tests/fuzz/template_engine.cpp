// The template engine against the plain reading of its rules, on any text.
//
// Input: the first byte holds the mode bits (bit 0 publish, bit 1 preview export,
// bit 2 values shown with their modifiers); every following byte below 0x80 is
// that ASCII character, 0xFF and the two bytes after it are one raw UTF-16 unit
// (lone surrogates included), and the other bytes stand for characters that the
// rules treat specially (no-break space, line separators, the long s, a
// surrogate pair, ...). So the dictionary stays plain text.

#include "../nodes/template/QJTemplateDifferential.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString decode(const uint8_t *data, size_t size)
{
    static const char16_t special[] = {u'\u00a0', u'\u2028', u'\u2029', u'\u017f', u'\u0130', u'\u212a',
                                       u'\u3000', u'\u0085', char16_t(0xd800), char16_t(0xdc00), u'\u00df', u'\ufeff'};
    QString text;
    text.reserve(qsizetype(size));
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = data[i];
        if (byte < 0x80) {
            text += QChar(byte);
        } else if (byte == 0xff && i + 2 < size) {
            text += QChar(char16_t(data[i + 1] | (data[i + 2] << 8)));
            i += 2;
        } else if (byte == 0xfe) {
            text += QStringView(u"\U0001F600");
        } else {
            text += QChar(special[byte % (sizeof(special) / sizeof(special[0]))]);
        }
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Long inputs only slow the plain reading down; they find nothing new.
    if (size == 0 || size > 2048)
        return 0;
    const uint8_t mode = data[0];
    const QString input = decode(data + 1, size - 1);

    QJFakeTemplateContext context;
    context.previewMode = mode & 2;
    context.showModifiers = mode & 4;
    context.values = {{QStringLiteral("title"), QStringLiteral("Title $1 \\ </script>")},
                      {QStringLiteral("count"), QStringLiteral("3")},
                      {QStringLiteral("flag"), QStringLiteral("False")},
                      {QStringLiteral("a"), QStringLiteral("%id=b%")},
                      {QStringLiteral("b"), QStringLiteral("B%id=c%")},
                      {QStringLiteral("c"), QStringLiteral("%(1 + 1)%")},
                      {QStringLiteral("self"), QStringLiteral("<%id=self%>")},
                      {QStringLiteral("cond"), QStringLiteral("%[if 1]%f%[endif]%")}};
    const QJTemplateComparison comparison = QJTemplateDifferential::compare(input, context, mode & 1);
    if (!comparison.difference.isEmpty()) {
        std::fprintf(stderr, "engine and reference differ on \"%s\"\n%s\n", qPrintable(input),
                     qPrintable(comparison.difference));
        std::abort();
    }
    return 0;
}
