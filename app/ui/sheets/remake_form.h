#pragma once

#include "app/kitchen/kitchen_task.h"
#include "app/ui/sheets/cause_form.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class Strings;

// The remake sheet: the cause the cook picked, or a typed reason for "other". Confirming gives the
// reason text (the cause's text as shown, or the trimmed typed text) to the action.
class RemakeForm : public CauseForm
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screens")

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString itemsLine READ itemsLine CONSTANT)
    Q_PROPERTY(QString fieldLabel READ fieldLabel CONSTANT)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)

public:
    static QStringList codes();

    using Confirm = std::function<void(const QString &reason)>;
    RemakeForm(qint64 orderNumber, const QList<TaskItem> &items, const std::optional<QString> &title,
               const Strings &strings, Confirm confirm, QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString itemsLine() const { return m_itemsLine; }
    QString fieldLabel() const;
    QString confirmText() const;

    Q_INVOKABLE bool confirm();

private:
    QString m_title;
    QString m_itemsLine;
    Confirm m_confirm;
};
