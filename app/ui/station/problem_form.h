#pragma once

#include "app/kitchen/kitchen_task.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <utility>

class Strings;

// The problem sheet: which problem reason the cook picked and the comment. Sending gives the
// reason code and the trimmed comment (none when blank) to the action it was made with.
class ProblemForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the card menu")

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString dishesLine READ dishesLine CONSTANT)
    Q_PROPERTY(QString caption READ caption CONSTANT)
    Q_PROPERTY(QString note READ note CONSTANT)
    Q_PROPERTY(QString sendText READ sendText CONSTANT)
    Q_PROPERTY(QVariantList reasons READ reasons CONSTANT)
    Q_PROPERTY(QString chosen READ chosen NOTIFY changed)
    Q_PROPERTY(QString comment READ comment WRITE setComment NOTIFY changed)
    Q_PROPERTY(QString commentLabel READ commentLabel NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(int commentLimit READ commentLimit CONSTANT)

public:
    // The problem reason codes, in the order shown.
    static QStringList codes();

    using Send = std::function<void(const QString &code, const std::optional<QString> &comment)>;
    ProblemForm(const KitchenTask &task, const Strings &strings, Send send, QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString dishesLine() const { return m_dishesLine; }
    QString caption() const;
    QString note() const;
    QString sendText() const;
    QVariantList reasons() const;
    QString chosen() const { return m_chosen; }
    QString comment() const { return m_comment; }
    void setComment(const QString &comment);
    QString commentLabel() const;
    bool canSend() const { return !m_chosen.isEmpty(); }
    int commentLimit() const { return 500; }

    Q_INVOKABLE void choose(const QString &code);
    // Gives the choice to the action; false (and nothing sent) while no reason is chosen.
    Q_INVOKABLE bool send();

signals:
    void changed();

private:
    const Strings &m_strings;
    QString m_title;
    QString m_dishesLine;
    QString m_chosen;
    QString m_comment;
    Send m_send;
};
