#include "nodes/QJNodeTokens.h"

#include "foundation/NSMutableString.h"
#include "foundation/NSString.h"
#include "kit/QJSlice.h"
#include "nodes/QJNode.h"
#include "nodes/template/QJTemplateEngine.h"

#include <QStringBuilder>
#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace {

enum class Token {
    AssetPath,
    PagePath,
    RapidweaverAssetPath,
    RelativeSiteAssetPath,
    RelativeDocRoot,
    SiteAssetPath,
    CssPath,
    PhpPath,
    JsPath,
    CairnVersion,
    CairnTitle,
    CairnGroup,
    Id,
};

QString spelling(Token token)
{
    switch (token) {
    case Token::AssetPath:
        return QStringLiteral("%assetPath%");
    case Token::PagePath:
        return QStringLiteral("%pagePath%");
    case Token::RapidweaverAssetPath:
        return QStringLiteral("%rapidweaverAssetPath%");
    case Token::RelativeSiteAssetPath:
        return QStringLiteral("%relativeSiteAssetPath%");
    case Token::RelativeDocRoot:
        return QStringLiteral("%relativeDocRoot%");
    case Token::SiteAssetPath:
        return QStringLiteral("%siteAssetPath%");
    case Token::CssPath:
        return QStringLiteral("%cssPath%");
    case Token::PhpPath:
        return QStringLiteral("%phpPath%");
    case Token::JsPath:
        return QStringLiteral("%jsPath%");
    case Token::CairnVersion:
        return QStringLiteral("%cairnVersion%");
    case Token::CairnTitle:
        return QStringLiteral("%cairnTitle%");
    case Token::CairnGroup:
        return QStringLiteral("%cairnGroup%");
    case Token::Id:
        return QStringLiteral("%id%");
    }
    return QString();
}

// Publish and page files replace "%id%" last, so that a block title holding
// "%id%" gets the element id; the edit pass replaces it before the file paths,
// and such a title keeps it.
constexpr std::array publishOrder{Token::AssetPath,    Token::PagePath,     Token::RapidweaverAssetPath,
                                  Token::RelativeSiteAssetPath, Token::RelativeDocRoot, Token::SiteAssetPath,
                                  Token::CssPath,      Token::PhpPath,      Token::JsPath,
                                  Token::CairnVersion, Token::CairnTitle,   Token::CairnGroup,
                                  Token::Id};
constexpr std::array editOrder{Token::AssetPath,    Token::PagePath,   Token::RapidweaverAssetPath,
                               Token::RelativeSiteAssetPath, Token::RelativeDocRoot, Token::SiteAssetPath,
                               Token::Id,           Token::CssPath,    Token::PhpPath,
                               Token::JsPath,       Token::CairnVersion, Token::CairnTitle,
                               Token::CairnGroup};

bool isAbsolute(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('~'));
}

} // namespace

QString QJNode::innerElementId() const
{
    // Built in one piece: every block's markup and style ask for it.
    return QLatin1String("cairns_in_") % nid() % QLatin1Char('_') % pageID();
}

void QJNodeTokens::replaceFixedTokens(QString &text, Pass pass, const QString &prefix, const QJSlice *slice) const
{
    // Folder values of page files are relative to the files folder, unless absolute.
    const auto folder = [&](const QString &value) {
        return pass == Pass::PageFile && !isAbsolute(value) ? prefix + value : value;
    };
    const auto resources = [&] { return slice ? NSString::fileURLEncode(slice->resourcePath()) : QString(); };
    const bool edit = pass == Pass::Edit;
    const auto value = [&](Token token) -> QString {
        switch (token) {
        case Token::AssetPath:
            return edit ? resources() : folder(m_node.filesFolderName());
        case Token::PagePath:
            return folder(m_node.pagePath());
        case Token::RapidweaverAssetPath:
            return edit ? m_node.filesFolderName() : folder(m_node.assetsFolderName());
        case Token::RelativeSiteAssetPath:
            return edit ? resources() : folder(m_node.relativeCommonFilesFolderName());
        case Token::RelativeDocRoot:
            return edit ? QString() : folder(m_node.relativeDocRoot());
        case Token::SiteAssetPath:
            return edit ? resources() : folder(m_node.commonFilesFolderName());
        case Token::CssPath:
            return m_node.cssPath();
        case Token::PhpPath:
            return m_node.phpPath();
        case Token::JsPath:
            return m_node.javascriptPath();
        case Token::CairnVersion:
            return slice ? slice->version() : QString();
        case Token::CairnTitle:
            return slice ? slice->title() : QString();
        case Token::CairnGroup:
            return slice ? slice->group() : QString();
        case Token::Id:
            return m_node.innerElementId();
        }
        return QString();
    };
    // Every token begins with "%"; values are asked only for tokens present.
    // A token is replaced in any letter case, but only when its exact spelling
    // occurs.
    // Presence is decided at the text's "%" signs, found once and found again
    // only after a replacement: most blocks hold none of these tokens, and
    // searching the whole text for each spelling would read it once per token.
    QVarLengthArray<qsizetype, 32> signs;
    const auto findSigns = [&] {
        signs.clear();
        for (qsizetype at = text.indexOf(QLatin1Char('%')); at >= 0; at = text.indexOf(QLatin1Char('%'), at + 1))
            signs.append(at);
    };
    findSigns();
    if (signs.isEmpty())
        return;
    // The character after the "%" rules out most signs before any comparison.
    const auto present = [&](const QString &name) {
        const QChar second = name.at(1);
        return std::any_of(signs.cbegin(), signs.cend(), [&](qsizetype at) {
            return at + 1 < text.size() && text.at(at + 1) == second
                   && QStringView(text).sliced(at).startsWith(name, Qt::CaseSensitive);
        });
    };
    const auto replaceAll = [&](const auto &order) {
        for (const Token token : order) {
            const QString name = spelling(token);
            if (!present(name))
                continue;
            NSMutableString::replace(text, name, value(token));
            findSigns();
        }
    };
    if (edit)
        replaceAll(editOrder);
    else
        replaceAll(publishOrder);
}

QString QJNodeTokens::templateString(const QString &text, const QString &path) const
{
    if (text.isNull())
        return QStringLiteral("");
    QString copy = text;
    QJTemplateEngine::replaceSmartInfoUntilDone(copy, m_context, true, path);
    replaceFixedTokens(copy, Pass::PageFile, path, m_node.slice().get());
    QJTemplateEngine::replaceConditionalsIn(copy, true, m_context);
    return copy;
}

void QJNodeTokens::templatePreviewString(QString &text, const std::shared_ptr<QJSlice> &slice) const
{
    QJTemplateEngine::replaceSmartInfoUntilDone(text, m_context, false, QString());
    replaceFixedTokens(text, Pass::Edit, QString(), slice.get());
    QJTemplateEngine::replaceConditionalsIn(text, false, m_context);
}

QString QJNodeTokens::publishString(const QString &prefix, bool addIndents) const
{
    QString text = m_node.templateHTML().isNull() ? QStringLiteral("") : m_node.templateHTML();
    if (m_node.sliceUid() == QLatin1String("text"))
        return text;
    // Indents go in first, as a real line feed and the prefix, so that values
    // put in later keep their own line breaks.
    if (addIndents)
        NSMutableString::replaceOccurrencesOfString(text, QStringLiteral("\n"), QLatin1Char('\n') + prefix);
    QJTemplateEngine::replaceSmartInfoUntilDone(text, m_context, true, QString());
    replaceFixedTokens(text, Pass::Publish, QString(), m_node.slice().get());
    QJTemplateEngine::replaceConditionalsIn(text, true, m_context);
    return text;
}
