#include "foundation/QJUserDefaults.h"

#include "foundation/NSString.h"
#include "foundation/QJLog.h"
#include "foundation/QJVariantKind.h"

#include "QJBundleInfo.h"

#include <QSettings>
#include <QStandardPaths>

#include <cmath>
#include <mutex>

namespace {

// One store for both forms: the values are kept in memory (read once, so a value
// keeps its type within the process), and the QSettings-backed form writes every
// change through to its file. QSettings' INI form gives numbers and booleans back
// as text in a later process, which the typed readers read as the platform does.
class UserDefaultsStore : public QJUserDefaults
{
public:
    explicit UserDefaultsStore(std::unique_ptr<QSettings> settings = nullptr)
        : m_settings(std::move(settings))
    {
        if (!m_settings)
            return;
        for (const QString &key : m_settings->allKeys())
            m_values.insert(key, m_settings->value(key));
    }

    QVariant objectForKey(const QString &key) const override
    {
        std::lock_guard lock(m_mutex);
        return m_values.value(key);
    }

    void setObject(const QString &key, const QVariant &value) override
    {
        if (!value.isValid()) {
            removeObject(key);
            return;
        }
        std::lock_guard lock(m_mutex);
        m_values.insert(key, value);
        if (m_settings) {
            m_settings->setValue(key, value);
            sync();
        }
    }

    void removeObject(const QString &key) override
    {
        std::lock_guard lock(m_mutex);
        m_values.remove(key);
        if (m_settings) {
            m_settings->remove(key);
            sync();
        }
    }

private:
    // Written at once: QSettings would otherwise wait for the event loop of the
    // thread that made it.
    void sync()
    {
        m_settings->sync();
        if (m_settings->status() != QSettings::NoError)
            QJLog::log("setObject", QStringLiteral("cannot write the user defaults file %1").arg(m_settings->fileName()));
    }

    mutable std::mutex m_mutex;
    QVariantMap m_values;
    std::unique_ptr<QSettings> m_settings;
};

std::shared_ptr<QJUserDefaults> makeSettingsBacked()
{
    // $XDG_CONFIG_HOME/<bundle name>/<bundle identifier>.ini
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QLatin1Char('/') + QString::fromUtf8(QJBundleInfo::name);
    const QString file = folder + QLatin1Char('/') + QString::fromUtf8(QJBundleInfo::identifier) + QLatin1String(".ini");
    return std::make_shared<UserDefaultsStore>(std::make_unique<QSettings>(file, QSettings::IniFormat));
}

struct StandardDefaults
{
    std::mutex mutex;
    std::shared_ptr<QJUserDefaults> defaults;
};

// Class-wide state, never released.
StandardDefaults &standardDefaults()
{
    static auto *instance = new StandardDefaults;
    return *instance;
}

bool isString(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

} // namespace

qint64 QJUserDefaults::integerForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (QJVariantKind::isNumber(value)) {
        // Reals are cut toward zero; out of range reads 0 rather than overflowing.
        const double real = value.toDouble();
        if (QJVariantKind::of(value) == QJVariantKind::Real)
            return std::isfinite(real) && std::fabs(real) < 9.2e18 ? qint64(real) : 0;
        return value.toLongLong();
    }
    if (isString(value))
        return NSString::longLongValue(value.toString());
    return 0;
}

bool QJUserDefaults::boolForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (QJVariantKind::isNumber(value))
        return value.toDouble() != 0;
    if (isString(value)) {
        // NSString's boolValue reads "YES" and "true" (by their first letter) and
        // non-zero numbers; INI files give booleans back as "true" and "false".
        return NSString::boolValue(value.toString());
    }
    return false;
}

double QJUserDefaults::doubleForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (QJVariantKind::isNumber(value))
        return value.toDouble();
    if (isString(value))
        return NSString::doubleValue(value.toString());
    return 0;
}

QString QJUserDefaults::stringForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (isString(value))
        return value.toString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (QJVariantKind::isNumber(value))
        return value.toString();
    return QString();
}

QJUserDefaults &QJUserDefaults::standard()
{
    StandardDefaults &s = standardDefaults();
    std::lock_guard lock(s.mutex);
    if (!s.defaults)
        s.defaults = makeSettingsBacked();
    return *s.defaults;
}

void QJUserDefaults::setStandard(std::shared_ptr<QJUserDefaults> defaults)
{
    // With nullptr the QSettings-backed store is read afresh on next use.
    StandardDefaults &s = standardDefaults();
    std::lock_guard lock(s.mutex);
    s.defaults = std::move(defaults);
}

std::shared_ptr<QJUserDefaults> QJUserDefaults::makeInMemory()
{
    return std::make_shared<UserDefaultsStore>();
}
