#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// The plain per-user settings store: text values under text keys, in the platform's native format.
class PrefsStore
{
public:
    // Organisation "Vemba", application "kds"; tests pass their own settings file.
    PrefsStore();
    explicit PrefsStore(const QString &fileName);

    std::optional<QString> read(const QString &key) const;
    // Stores the text; none removes the key.
    void write(const QString &key, const std::optional<QString> &value);

    QString fileName() const;

private:
    std::unique_ptr<QSettings> m_settings;
};
