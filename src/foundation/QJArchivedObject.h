#pragma once

#include <QMetaType>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

class QJKeyedArchiver;
class QJKeyedUnarchiver;

// A value kept under a key exactly as it was stored, so that it can be written
// back: an inline value (a scalar, or a list or dictionary of kept values) or a
// QJArchiveReference to a value stored by reference.
using QJCarriedKeys = std::vector<std::pair<QString, QVariant>>;

// A kept value stored by reference: a scalar, an archived object (held as
// std::shared_ptr<QJArchivedObject>), or nothing for the archive's null.
struct QJArchiveReference
{
    QVariant target;
    friend bool operator==(const QJArchiveReference &a, const QJArchiveReference &b) { return a.target == b.target; }
};

// Base of every class that is stored in a keyed archive by its own class. A
// registered factory makes a plain object, then initWithCoder reads its keys;
// encodeWithCoder writes them. The chain names the class first and ends with
// "NSObject".
class QJArchivedObject
{
public:
    virtual ~QJArchivedObject() = default;

    virtual QStringList classChain() const = 0;
    virtual void encodeWithCoder(QJKeyedArchiver &coder) const = 0;
    // Answers false when the keys do not make an object; it is then absent.
    virtual bool initWithCoder(QJKeyedUnarchiver &coder) = 0;

    // An object read in place of a class this build does not know keeps that
    // class's chain and the keys it did not read; both are written back, the
    // kept keys after the object's own (its own key wins a clash).
    const QStringList &archivedClassChain() const;
    const QJCarriedKeys &carriedKeys() const;
    void setArchivedForm(QStringList chain, QJCarriedKeys keys);

    // Archived objects travel inside QVariant lists and dictionaries as
    // std::shared_ptr<QJArchivedObject>.
    static QVariant toVariant(std::shared_ptr<QJArchivedObject> object);
    template <class T>
    static std::shared_ptr<T> fromVariant(const QVariant &value)
    {
        return std::dynamic_pointer_cast<T>(value.value<std::shared_ptr<QJArchivedObject>>());
    }

private:
    struct ArchivedForm
    {
        QStringList chain;
        QJCarriedKeys keys;
    };
    // Made only for an object read in place of another class: the other
    // objects, thousands of nodes among them, hold one pointer.
    std::unique_ptr<ArchivedForm> m_archivedForm;
};

Q_DECLARE_METATYPE(QJArchiveReference)
Q_DECLARE_METATYPE(std::shared_ptr<QJArchivedObject>)
