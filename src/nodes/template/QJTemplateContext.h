#pragma once

#include <QString>
#include <QVariantMap>

// What the template passes need of the node that renders: the formatted value of
// a property and the page's export mode. A node answers through its own
// operations; tests, the fuzzer and the benchmarks answer with fakes.
class QJTemplateContext
{
public:
    virtual ~QJTemplateContext() = default;

    // The value of the property key formatted for a template, or a null string when
    // there is none. modifiers holds "operator" and "operand" when the token gave them.
    virtual QString stringForCustom(const QString &key, const QVariantMap &modifiers, bool forPublish,
                                    const QString &path) = 0;

    // True when the page's export parameters hold "preview" under "mode".
    virtual bool isPreviewMode() const = 0;
    // Also true when there are no export parameters at all.
    bool isPublishMode() const { return !isPreviewMode(); }
};
