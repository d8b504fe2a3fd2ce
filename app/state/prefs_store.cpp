/*
 * Reads and writes single text settings through one QSettings object, which the constructor opens
 * on either the per-user native store or a given INI file.
 */
#include "app/state/prefs_store.h"

PrefsStore::PrefsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("Vemba"), QStringLiteral("kds")))
{
}

PrefsStore::PrefsStore(const QString &fileName)
    : m_settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{
}

std::optional<QString> PrefsStore::read(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void PrefsStore::write(const QString &key, const std::optional<QString> &value)
{
    if (value)
        m_settings->setValue(key, *value);
    else
        m_settings->remove(key);
    // Writes the change out now instead of leaving it to a later event loop pass.
    m_settings->sync();
}

QString PrefsStore::fileName() const
{
    return m_settings->fileName();
}
