/*
 * Turns content a node ignores or drops into QJProblem records, each reported under the name of
 * the operation that met it. Every report starts from blockProblem, which credits the nearest
 * ancestor that has a slice. When the node is an element inside that block, blockProblem also
 * names the node's placeholder kind. KeyAsWritten points a thread-local at the key as the page
 * file spelled it and restores the previous pointer when destroyed, so guards nest.
 * reportRefusedValue reads that pointer. Only the key's address is kept, so the string must
 * outlive its guard.
 */
#include "nodes/QJNodeProblems.h"

#include "foundation/QJProblem.h"
#include "kit/QJPropertyDefinition.h"
#include "kit/QJPropertyDefinitionTable.h"
#include "kit/QJSlice.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeFieldTable.h"

#include <QSet>
#include <QUrl>

namespace {

// A problem of the node: the block it is, or the element and the nearest block
// that holds it.
QJProblem blockProblem(const QJNode &node, QJProblem::Kind kind)
{
    QJProblem problem;
    problem.kind = kind;
    const QJNode *block = &node;
    std::shared_ptr<QJNode> parent; // keeps the node walked to
    // Walks up to the first node with a slice. block is a raw pointer into parent, which keeps
    // that ancestor alive. With no such ancestor block ends null and the block fields stay empty.
    while (block && !block->slice()) {
        parent = block->_parent();
        block = parent.get();
    }
    if (block) {
        problem.blockUid = block->sliceUid();
        problem.blockTitle = block->slice()->title();
    }
    // Only an element, not the block itself, is named by its placeholder kind.
    if (block != &node)
        problem.element = node.placeholderKind();
    return problem;
}

// The key the page file wrote for the setting under way on this thread.
thread_local const QString *keyAsWritten = nullptr;

} // namespace

QJNodeProblems::KeyAsWritten::KeyAsWritten(const QString &key) : m_previous(keyAsWritten)
{
    keyAsWritten = &key;
}

QJNodeProblems::KeyAsWritten::~KeyAsWritten()
{
    keyAsWritten = m_previous;
}

void QJNodeProblems::reportUndefinedKeys(const QJNode &node, const QVariantMap &dictionary)
{
    // A node without a slice is no block and has no properties to check.
    if (!node.slice())
        return;
    // The form's own keys, and the ones configuration reads itself.
    static const QSet<QString> formKeys = {QStringLiteral("type"),
                                           QStringLiteral("cairns"),
                                           QStringLiteral("mutable"),
                                           QStringLiteral("content"),
                                           QStringLiteral("globalProperties"),
                                           QStringLiteral("globalContent"),
                                           QStringLiteral("globalPropertiesId"),
                                           QStringLiteral("globalContentId")};
    const QStringList defined = QJPropertyDefinitionTable::of(node.customItems())->definedIdentifiers();
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        const QString &key = it.key();
        // Field keys, form keys and defined identifiers pass. Every other key gets its own report,
        // offering all defined identifiers as candidates.
        if (QJPropertyDefinition::namesField(key) || formKeys.contains(key) || defined.contains(key))
            continue;
        QJProblem problem = blockProblem(node, QJProblem::Kind::UndefinedKey);
        problem.key = key;
        problem.candidates = defined;
        problem.text = QStringLiteral("the block %1 defines no property '%2'; its value is ignored")
                           .arg(node.sliceUid(), key);
        QJProblem::report("configureWithDictionary", problem);
    }
}

void QJNodeProblems::reportChildWithoutPlace(const QJNode &node, qsizetype position)
{
    // value() gives a null pointer for a position out of range, so such a call reports nothing.
    const auto child = node._children().value(position);
    if (!child)
        return;
    QJProblem problem = blockProblem(node, QJProblem::Kind::ChildWithoutPlace);
    const QString kind = child->placeholderKind();
    // A child is named by its placeholder kind, else by its slice uid.
    problem.child = kind.isNull() ? child->sliceUid() : kind;
    problem.position = position;
    problem.text = QStringLiteral("child %1 (%2) of %3 has no placeholder in its template and is not rendered")
                       .arg(position)
                       .arg(problem.child, node.sliceUid().isEmpty() ? QStringLiteral("a node") : node.sliceUid());
    QJProblem::report("repopulateTemplate", problem);
}

void QJNodeProblems::reportRefusedValue(const QJNode &node, const QString &value, const QString &keyPath)
{
    // A name no field has is likely mistyped: one a key may set is what it meant.
    const QJNodeFieldTable &table = node.fieldTable();
    // Names under "custom." never count as missing fields, so a refused "custom.size" stays
    // RefusedValue. Any other name the field table lacks becomes UndefinedField.
    const bool noField = !keyPath.startsWith(QLatin1String("custom.")) && !table.field(keyPath);
    QJProblem problem = blockProblem(node, noField ? QJProblem::Kind::UndefinedField : QJProblem::Kind::RefusedValue);
    // The spelling a live guard on this thread holds wins over the key path; the text below still
    // names the key path.
    problem.key = keyAsWritten ? *keyAsWritten : keyPath;
    problem.value = value;
    // Only settable fields are offered as what the missing name may have meant.
    if (noField) {
        for (const QJNodeField *field : table.fields()) {
            if (field->isSettable())
                problem.candidates << field->name;
        }
    }
    problem.text = QStringLiteral("error: %1 is not a valid value for %2").arg(value, keyPath);
    QJProblem::report("setValueForKeyPath", problem);
}

void QJNodeProblems::reportUnfitValue(const QJNode &node, const QString &key, const QString &value,
                                      const QString &expected)
{
    QJProblem problem = blockProblem(node, QJProblem::Kind::UnfitValue);
    problem.key = key;
    problem.value = value;
    problem.expected = expected;
    problem.text = QStringLiteral("the property '%1' of %2 takes %3, not %4; its default stays")
                       .arg(key, node.sliceUid(), expected, value);
    QJProblem::report("configureWithDictionary", problem);
}

void QJNodeProblems::reportUnwrittenPicture(const QJNode &node, const QString &key)
{
    QJProblem problem = blockProblem(node, QJProblem::Kind::UnwrittenPicture);
    problem.key = key;
    problem.text = QStringLiteral("the picture for %1 could not be written; its value is published empty").arg(key);
    QJProblem::report("publishedImageSrcForKey", problem);
}

void QJNodeProblems::reportCloudRead(const QJNode &node, const QString &key, const QString &address,
                                     const QString &reason)
{
    QJProblem problem = blockProblem(node, QJProblem::Kind::CloudRead);
    problem.key = key;
    // Never with the user name or password an address may carry.
    problem.file = QUrl(address).toString(QUrl::RemoveUserInfo);
    problem.value = reason;
    problem.text = QStringLiteral("%1: %2").arg(problem.file, reason);
    QJProblem::report("cloud", problem);
}

void QJNodeProblems::reportRefusedPicture(const QJNode &node, const QString &key, const QString &path,
                                          const QString &reason)
{
    QJProblem problem = blockProblem(node, QJProblem::Kind::RefusedPicture);
    problem.key = key;
    problem.file = path;
    problem.value = reason;
    problem.text = QStringLiteral("the picture '%1' for %2 is refused: %3; it is dropped").arg(path, key, reason);
    QJProblem::report("addTemplateCairn", problem);
}
