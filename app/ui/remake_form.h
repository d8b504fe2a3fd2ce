#pragma once

#include "app/kitchen/kitchen_task.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class Strings;

// The remake sheet: the cause the cook picked, or a typed reason for "other". Confirming gives the
// reason text (the cause's text as shown, or the trimmed typed text) to the action.
class RemakeForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screens")

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString itemsLine READ itemsLine CONSTANT)
    Q_PROPERTY(QString fieldLabel READ fieldLabel CONSTANT)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
    Q_PROPERTY(QVariantList causes READ causes CONSTANT)
    Q_PROPERTY(QString chosen READ chosen NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool showField READ showField NOTIFY changed)
    Q_PROPERTY(QString reason READ reasonText NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(int textLimit READ textLimit CONSTANT)

public:
    static QStringList codes();

    using Confirm = std::function<void(const QString &reason)>;
    RemakeForm(qint64 orderNumber, const QList<TaskItem> &items, const std::optional<QString> &title,
               const Strings &strings, Confirm confirm, QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString itemsLine() const { return m_itemsLine; }
    QString fieldLabel() const;
    QString confirmText() const;
    QVariantList causes() const;
    QString chosen() const { return m_chosen; }
    QString text() const { return m_text; }
    void setText(const QString &text);
    bool showField() const { return m_chosen == u"OTHER"; }
    // None while there is no cause, or "other" with 2 characters or fewer.
    std::optional<QString> reason() const;
    QString reasonText() const { return reason().value_or(QString()); }
    bool canConfirm() const { return reason().has_value(); }
    int textLimit() const { return 500; }

    Q_INVOKABLE void choose(const QString &code);
    Q_INVOKABLE bool confirm();

signals:
    void changed();

private:
    const Strings &m_strings;
    QString m_title;
    QString m_itemsLine;
    QString m_chosen;
    QString m_text;
    Confirm m_confirm;
};
