#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KelmarStrings;

// A language the device can be set to: its code and its name, written in that language.
struct KelmarLanguageName
{
    QString code;
    QString name;
};

// The device's language, "ru" or "kk": observable, remembered in the plain settings store under
// "kelmar.lang". Screens, announcements and the server's answers follow it.
class KelmarLanguage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString code READ code NOTIFY changed)

public:
    // Reads a key of the plain settings store (none when absent); may throw when the store fails.
    using ReadFn = std::function<std::optional<QString>(const QString &key)>;
    // Writes a key (none removes it); may throw when the store fails.
    using WriteFn = std::function<void(const QString &key, const std::optional<QString> &value)>;

    // A language with the given code ("ru" for anything but "kk") that stores choices through write.
    explicit KelmarLanguage(const QString &code = QStringLiteral("ru"), WriteFn write = {},
                            QObject *parent = nullptr);

    // The language kept in the store: "kelmar.lang" when it holds "ru" or "kk", else (absent, any
    // other text, or a failing store) defaultFor(deviceCode()). Choices are stored through write.
    // deviceCode is replaceable for tests.
    static std::unique_ptr<KelmarLanguage>
    restore(const ReadFn &read, WriteFn write,
            const std::function<QString()> &deviceCode = &KelmarLanguage::deviceLanguageCode);

    QString code() const { return m_code; }

    // Switches to "ru" or "kk" (other codes are ignored): listeners run at once, then the code is
    // stored under "kelmar.lang" and "1" under "kelmar.lang.pending". Store failures are ignored.
    Q_INVOKABLE void choose(const QString &code);

    // The languages the device can be set to, in the order the language switches show them:
    // "ru" Русский, "kk" Қазақша.
    static const QList<KelmarLanguageName> &names();

    // "kk" for "kk", "ru" for anything else.
    static QString defaultFor(const QString &code);
    // The language code of the platform's locale, deprecated codes replaced ("iw" gives "he").
    static QString deviceLanguageCode();
    // A language code in lower case with deprecated codes replaced by their current ones.
    static QString canonicalLanguageCode(const QString &code);

    // The "Accept-Language" value for the server: "kk, ru;q=0.5" in Kazakh, "ru" otherwise.
    QString acceptLanguage() const;
    static QString acceptLanguageFor(const QString &code);
    // A locale made of the language code alone.
    QLocale locale() const;

    // The text tables of the current language.
    const KelmarStrings &kelmarStrings() const;

signals:
    void changed();

private:
    QString m_code;
    WriteFn m_write;
};
