#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Light, dark, or follow the system.
enum class KelmarThemeMode { light, dark, system };

// The interface's light/dark choice: the user's pick (none until chosen) over a fallback that the
// device's screen theme sets. Stored under "kelmar.theme" as "light", "dark" or "system".
class KelmarThemeChoice : public QObject
{
    Q_OBJECT

public:
    using ReadFn = std::function<std::optional<QString>(const QString &key)>;
    using WriteFn = std::function<void(const QString &key, const std::optional<QString> &value)>;

    explicit KelmarThemeChoice(std::optional<KelmarThemeMode> value = std::nullopt, WriteFn write = {},
                               QObject *parent = nullptr);

    // Reads "kelmar.theme"; anything but the three names (or a failing store) gives no choice.
    static std::unique_ptr<KelmarThemeChoice> restore(const ReadFn &read, WriteFn write);

    std::optional<KelmarThemeMode> value() const { return m_value; }
    KelmarThemeMode fallback() const { return m_fallback; }
    // The user's choice when made, else the fallback.
    KelmarThemeMode mode() const { return m_value.value_or(m_fallback); }

    // Sets the choice (notifying), then stores it; a failing store is ignored.
    void choose(KelmarThemeMode mode);
    // Notifies only when the fallback changes.
    void setFallback(KelmarThemeMode mode);

    static QString nameOf(KelmarThemeMode mode);
    static std::optional<KelmarThemeMode> fromName(const QString &name);

signals:
    void changed();

private:
    std::optional<KelmarThemeMode> m_value;
    KelmarThemeMode m_fallback = KelmarThemeMode::dark;
    WriteFn m_write;
};
