#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Strings;

// A sheet's choice of a cause: one of a fixed list of codes, or "OTHER" with a typed reason of more
// than two characters (at most 500). The reason is the cause's text as shown, or the trimmed text.
// The remake and stop-list sheets build on it and say what confirming does.
class CauseForm : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(QVariantList causes READ causes CONSTANT)
    Q_PROPERTY(QString chosen READ chosen NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool showField READ showField NOTIFY changed)
    Q_PROPERTY(QString reason READ reasonText NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(int textLimit READ textLimit CONSTANT)

public:
    // The text of a cause in the table.
    using CauseText = QString (Strings::*)(const QString &code) const;

    QVariantList causes() const;
    QString chosen() const { return m_chosen; }
    QString text() const { return m_text; }
    void setText(const QString &text);
    bool showField() const { return m_chosen == u"OTHER"; }
    // None without a cause, or "other" with 2 characters or fewer.
    std::optional<QString> reason() const;
    QString reasonText() const { return reason().value_or(QString()); }
    bool canConfirm() const { return reason().has_value(); }
    int textLimit() const { return 500; }

    Q_INVOKABLE void choose(const QString &code);

signals:
    void changed();

protected:
    // `keyPrefix` + code names each cause's button.
    CauseForm(QStringList codes, CauseText causeText, QString keyPrefix, const Strings &strings,
              QObject *parent);

    const Strings &m_strings;

private:
    QStringList m_codes;
    CauseText m_causeText;
    QString m_keyPrefix;
    QString m_chosen;
    QString m_text;
};
