#pragma once

#include <QString>
#include <QVariant>

// Reading the values of styled-text attributes that come in two forms: a
// dictionary (as the editor writes them) or an archived object of a class this
// build does not know (as a document stores them). The HTML exporter and the
// text view read fonts and paragraph styles through here.
class RMTextAttributes
{
public:
    struct FontFace
    {
        QString name; // the face's full name, "Helvetica-BoldOblique"
        double size = 0; // 0: none given
        friend bool operator==(const FontFace &, const FontFace &) = default;
    };

    // The face of an "NSFont" value; empty for anything else.
    static FontFace fontFace(const QVariant &font);
    // A value inside a paragraph style or text list, with references followed;
    // none when the key or the form is missing.
    static QVariant styleField(const QVariant &style, const QString &key);
    // The text lists a paragraph style puts its paragraph in, outermost first
    // (a list, or an archived array), with references followed.
    static QVariantList textLists(const QVariant &style);
    // The marker kind of a list's marker format: "decimal" for "{decimal}.";
    // empty when the format names none.
    static QString listMarkerKind(const QString &markerFormat);
    // A value kept under a key of an archived object read without a class of
    // its own, with a reference followed.
    static QVariant archivedValue(const QVariant &object, const QString &key);
};
