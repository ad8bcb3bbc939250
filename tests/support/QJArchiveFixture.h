/*
 * Builds keyed archives by hand on a QJBinaryPlistWriter, so tests can give the reader layouts the
 * archiver itself never writes. Entries are appended to an "$objects" list and referred to by
 * their index through uid refs. Each object is a dictionary whose "$class" uid points at a class
 * entry naming the class and its chain. setTop gathers the top dictionary, and bytes wraps both in
 * the outer dictionary, so every entry and top key must be added before bytes is called.
 * QJTestShape is a small archivable class with a name, a side count and child shapes.
 */
#pragma once

#include "foundation/QJArchiveClassRegistry.h"
#include "foundation/QJBinaryPlistWriter.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"

#include <utility>
#include <vector>

// Builds keyed archives entry by entry, the way another writer (or an attacker)
// might lay them out, so tests can feed the reader forms our own writer never
// produces.
class QJArchiveFixture
{
public:
    using Ref = QJBinaryPlistWriter::Ref;
    using Keys = std::vector<std::pair<QString, Ref>>;

    // Entry 0 is always "$null", so the first entry a test adds is numbered 1.
    QJArchiveFixture() { m_objects.push_back(w.addString(QStringLiteral("$null"))); }

    // Appends an entry of "$objects" and answers its number.
    quint64 entry(Ref value)
    {
        m_objects.push_back(value);
        return m_objects.size() - 1;
    }
    // Holds a 0 ref as a placeholder, so an entry can be numbered, and referred to, before its
    // value is built, as when an object points at itself; setEntry fills it in later.
    quint64 reserveEntry()
    {
        m_objects.push_back(0);
        return m_objects.size() - 1;
    }
    // The uid must be an index already handed out; the vector is indexed without a check.
    void setEntry(quint64 uid, Ref value) { m_objects[uid] = value; }

    Ref uid(quint64 value) { return w.addUid(value); }
    // Keys are written in the order given, and a repeated key is kept twice rather than merged, so
    // tests can build duplicate-key dictionaries.
    Ref dict(const Keys &keys)
    {
        std::vector<Ref> names;
        std::vector<Ref> values;
        for (const auto &[key, value] : keys) {
            names.push_back(w.addString(key));
            values.push_back(value);
        }
        const Ref ref = w.reserve();
        w.setDict(ref, std::move(names), std::move(values));
        return ref;
    }
    Ref uids(const std::vector<quint64> &values)
    {
        std::vector<Ref> refs;
        for (const quint64 value : values)
            refs.push_back(uid(value));
        return w.addArray(std::move(refs));
    }
    // "$classname" is the first name of the chain, and "$classes" is the whole chain; an empty
    // chain gives an empty class name. Each call adds a new class entry, even for a chain already
    // added.
    quint64 classEntry(const QStringList &chain)
    {
        std::vector<Ref> names;
        for (const QString &name : chain)
            names.push_back(w.addString(name));
        return entry(dict({{QStringLiteral("$classname"), w.addString(chain.value(0))},
                           {QStringLiteral("$classes"), w.addArray(std::move(names))}}));
    }
    // An object entry: its keys, then "$class".
    Ref object(const QStringList &chain, Keys keys)
    {
        // "$class" is always appended after the caller's keys.
        keys.emplace_back(QStringLiteral("$class"), uid(classEntry(chain)));
        return dict(keys);
    }
    quint64 objectEntry(const QStringList &chain, Keys keys) { return entry(object(chain, std::move(keys))); }
    quint64 stringEntry(const QString &text) { return entry(w.addString(text)); }

    void setTop(const QString &key, Ref value) { m_top.emplace_back(key, value); }
    // Calling setTop again with the same key adds a second top key rather than replacing the
    // first.
    void setRoot(quint64 value) { setTop(QStringLiteral("root"), uid(value)); }

    QByteArray bytes(const QString &archiver = QStringLiteral("NSKeyedArchiver"))
    {
        const Ref top = dict(m_top);
        const Ref objects = w.addArray(m_objects);
        return w.finish(dict({{QStringLiteral("$version"), w.addInt(100000)},
                              {QStringLiteral("$archiver"), w.addString(archiver)},
                              {QStringLiteral("$top"), top},
                              {QStringLiteral("$objects"), objects}}));
    }

    QJBinaryPlistWriter w;

private:
    std::vector<Ref> m_objects;
    Keys m_top;
};

// A small archivable class for tests: a named shape with a side count, a list
// of child shapes and one free value.
class QJTestShape : public QJArchivedObject
{
public:
    static QStringList chain() { return {QStringLiteral("QJTestShape"), QStringLiteral("NSObject")}; }
    static QJAcceptedClasses accepted()
    {
        return QJAcceptedClasses::propertyListValues().add(QStringLiteral("QJTestShape"));
    }
    static void registerIn(QJArchiveClassRegistry &registry)
    {
        // The factory makes an empty shape, which the unarchiver then fills through initWithCoder.
        registry.registerClass(chain(), [] { return std::make_shared<QJTestShape>(); });
    }

    QStringList classChain() const override { return chain(); }
    void encodeWithCoder(QJKeyedArchiver &coder) const override
    {
        coder.encodeObject(name, "name");
        coder.encodeObject(sides, "sides");
        QVariantList list;
        for (const auto &child : children)
            list.append(QJArchivedObject::toVariant(child));
        coder.encodeObject(list, "children");
    }
    // Children that do not decode as a QJTestShape are skipped rather than failing the decode, and
    // the method reports success whatever it finds.
    bool initWithCoder(QJKeyedUnarchiver &coder) override
    {
        name = coder.decodeObject("name", {QStringLiteral("NSString")}).toString();
        sides = coder.decodeInt32("sides");
        const QVariantList list = coder.decodeObject("children", accepted()).toList();
        for (const QVariant &child : list) {
            if (auto shape = QJArchivedObject::fromVariant<QJTestShape>(child))
                children.push_back(shape);
        }
        return true;
    }

    QString name;
    int sides = 0;
    std::vector<std::shared_ptr<QJTestShape>> children;
};
