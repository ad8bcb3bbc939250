#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The host's parameters of one export (publish or preview) of a page: where the
// page and its files go, and where the shared files lie. The loader sets them
// on the page object before it asks for paths.
//
// Two answers are optional because older hosts did not give them: callers test
// whether the object answers resourcesFolderName or assetsFolderName, not what
// the value is, so an unanswered one is std::nullopt while an answered one may
// still hold a null or empty text.
class RWExportParameters
{
public:
    // The page's folder relative to the site root, "/"-separated; may be null.
    QString location() const { return m_location; }
    void setLocation(const QString &location) { m_location = location; }

    QString filesFolderName() const { return m_filesFolderName; }
    void setFilesFolderName(const QString &name) { m_filesFolderName = name; }

    QString pluginCommonPath() const { return m_pluginCommonPath; }
    void setPluginCommonPath(const QString &path) { m_pluginCommonPath = path; }

    QString themeCommonPath() const { return m_themeCommonPath; }
    void setThemeCommonPath(const QString &path) { m_themeCommonPath = path; }

    std::optional<QString> resourcesFolderName() const;
    void setResourcesFolderName(const std::optional<QString> &name);

    // When answered, the dictionary's "assetsfoldername" entry (null when absent).
    std::optional<QString> assetsFolderName() const;
    void setAnswersAssetsFolderName(bool answers) { m_answersAssetsFolderName = answers; }
    // Answers from now on, with the name stored in the dictionary.
    void setAssetsFolderName(const QString &name);

    // Free-form entries of the export, e.g. "mode".
    QVariantMap dictionary() const { return m_dictionary; }
    void setDictionary(const QVariantMap &dictionary) { m_dictionary = dictionary; }

private:
    QString m_location;
    QString m_filesFolderName;
    QString m_pluginCommonPath;
    QString m_themeCommonPath;
    // Kept as a name and a flag, not as an optional: GCC 12 takes the copy of a
    // member std::optional<QString> for a read of uninitialised memory in
    // optimised builds (-Wmaybe-uninitialized).
    QString m_resourcesFolderName;
    bool m_answersResourcesFolderName = false;
    bool m_answersAssetsFolderName = false;
    QVariantMap m_dictionary;
};
