#pragma once

#include "QJAcceptedClasses.h"
#include "QJArchiveClassRegistry.h"
#include "QJArchiveFrameStack.h"
#include "QJArchiveKeyTable.h"
#include "QJArchiveLimits.h"
#include "QJArchivedObject.h"
#include "QJBinaryPlistReader.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QVariant>

#include <optional>
#include <unordered_map>
#include <vector>

// Reads a keyed archive in the platform's layout, safely for bytes from
// anywhere. Only registered classes the caller accepts are instantiated;
// unknown classes are kept opaque when the caller allows it; every value is
// type-checked; size, count and depth are bounded; references back into an
// object still being read are refused. Each object is read once and the same
// value is answered for every reference to it. Nothing throws: a failure
// answers none, logs (the first few lines per archive, then one count) and is
// counted in the lossy report. A single-thread object.
class QJKeyedUnarchiver
{
public:
    explicit QJKeyedUnarchiver(const QByteArray &data,
                               const QJArchiveLimits &limits = QJArchiveLimits::documentDefaults(),
                               const QJArchiveClassRegistry &registry = QJArchiveClassRegistry::shared());
    ~QJKeyedUnarchiver();
    QJKeyedUnarchiver(const QJKeyedUnarchiver &) = delete;
    QJKeyedUnarchiver &operator=(const QJKeyedUnarchiver &) = delete;

    // The value under "root" of an archive written by archivedDataWithRootObject.
    static QVariant unarchivedObject(const QByteArray &data, const QJAcceptedClasses &accepted);

    // Whether the bytes are a keyed archive at all.
    bool isValid() const { return m_valid; }
    // Values refused or dropped while reading, the archive itself included.
    bool isLossy() const { return m_problems > 0; }
    int droppedCount() const { return m_problems; }

    // Whether "$objects" holds anything besides the "$null" entry every archive
    // begins with.
    bool holdsObjects() const { return m_entries.size() > 1; }

    // Keys of the current object: the named roots at the top, then the keys of
    // the object being read. A "$null" value counts as absent.
    bool containsValueForKey(QAnyStringView key) const;
    QVariant decodeObject(QAnyStringView key, const QJAcceptedClasses &accepted);
    std::shared_ptr<QJArchivedObject> decodeArchivedObject(QAnyStringView key, const QJAcceptedClasses &accepted);
    template <class T>
    std::shared_ptr<T> decodeObjectOfClass(QAnyStringView key, const QJAcceptedClasses &accepted)
    {
        return std::dynamic_pointer_cast<T>(decodeArchivedObject(key, accepted));
    }

    // Numbers and flags, inline or referenced; a boolean, integer or real is
    // read where another of the three is asked for. Absent or refused values
    // answer 0 or false with *ok false.
    qint32 decodeInt32(QAnyStringView key, bool *ok = nullptr);
    qint64 decodeInt64(QAnyStringView key, bool *ok = nullptr);
    bool decodeBool(QAnyStringView key, bool *ok = nullptr);
    double decodeDouble(QAnyStringView key, bool *ok = nullptr);
    QByteArray decodeBytes(QAnyStringView key);

    // For value codecs: how many references an inline list holds (-1: none).
    qsizetype referenceCount(QAnyStringView key) const;
    // For value codecs: the values of an inline list of references
    // ("NS.objects"), in order, each read with the given classes (an invalid
    // value stands in place of one refused); none when the key holds no list.
    std::optional<QVariantList> decodeReferences(QAnyStringView key, const QJAcceptedClasses &accepted);
    // What the value being read was requested with.
    const QJAcceptedClasses &acceptedClasses() const;
    // Every key of the current object not read yet, in order, as kept values.
    QJCarriedKeys carriedKeys();
    // Counts a refused or dropped value and logs it (the first few per archive).
    void reportProblem(const QString &message);

private:
    struct ClassInfo
    {
        QString name;
        QStringList chain;
    };
    struct Memo
    {
        QVariant value;
        // The names a request must accept to receive it again.
        QStringList acceptedAs;
        bool opaque = false;
        qint64 weight = 1;
    };
    struct Frame
    {
        QJArchiveKeyTable keys;
        const QJAcceptedClasses *accepted = nullptr;

        void clear()
        {
            keys.clear();
            accepted = nullptr;
        }
    };

    bool open(const QByteArray &data);
    void pushFrame(quint32 dict, const QJAcceptedClasses *accepted);
    QJArchiveKeyTable::Entry *entryForKey(QAnyStringView key);
    const QJArchiveKeyTable::Entry *entryForKey(QAnyStringView key) const;
    std::optional<quint32> dictValue(quint32 dict, std::string_view key) const;
    bool charge(qint64 objects);

    // The value of an entry of "$objects". Without accepted classes, the kept
    // form: every object with a class becomes opaque.
    QVariant resolve(quint64 uid, const QJAcceptedClasses *accepted);
    QVariant decodeInline(quint32 node, const QJAcceptedClasses &accepted);
    QVariant scalarValue(quint32 node);
    QString scalarKind(quint32 node) const;
    QVariant decodeClassed(quint32 uid, const ClassInfo &info, const QJAcceptedClasses &accepted, Memo &memo);
    QVariant instantiate(quint32 uid, const ClassInfo &info, const QJArchiveClassRegistry::ObjectClass &cls,
                         const QJAcceptedClasses &accepted, bool substituted);
    QVariant makeOpaque(quint32 uid, const ClassInfo &info, Memo &memo);
    QVariant carriedValue(quint32 node);
    const ClassInfo *classOf(quint32 dict);
    std::optional<QVariant> numberForKey(QAnyStringView key);
    std::optional<qint64> integerForKey(QAnyStringView key, qint64 low, qint64 high);

    const QJArchiveLimits m_limits;
    const QJArchiveClassRegistry &m_registry;
    QJBinaryPlistReader m_plist;
    bool m_valid = false;
    int m_problems = 0;
    int m_depth = 0;
    qint64 m_produced = 0;
    // Property-list object of each entry of "$objects".
    std::vector<quint32> m_entries;
    std::vector<bool> m_reading;
    // The objects read so far. An entry's memo is found by its number: one
    // past its place in m_memos, 0 while it has none. An object read without
    // accepted classes (kept opaque) has a memo of its own.
    std::vector<Memo> m_memos;
    std::vector<quint32> m_memoOf;
    std::vector<quint32> m_opaqueMemoOf;
    std::unordered_map<quint64, std::optional<ClassInfo>> m_classes;
    // The first frame is "$top".
    QJArchiveFrameStack<Frame> m_frames;
};
