#pragma once

#include "app/kitchen/assembly.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class KdsScreen;

// The hand-out without the checks: what is not ready and not checked, the administrator's login,
// password and reason, and the dialog's own error line (its failures never reach the snack bar).
class OverrideForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the assembly card's menu")

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString notReadyText READ notReadyText CONSTANT)
    Q_PROPERTY(QString notCheckedText READ notCheckedText CONSTANT)
    Q_PROPERTY(QString login READ login WRITE setLogin NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(int reasonLimit READ reasonLimit CONSTANT)

public:
    OverrideForm(const AssemblyOrder &order, KdsScreen &screen, QObject *parent = nullptr);

    QString title() const { return m_title; }
    // Empty when every station is ready / every line is checked.
    QString notReadyText() const { return m_notReady; }
    QString notCheckedText() const { return m_notChecked; }
    QString login() const { return m_login; }
    void setLogin(const QString &login);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString reason() const { return m_reason; }
    void setReason(const QString &reason);
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    int reasonLimit() const { return 500; }
    // A login with a character other than white space, a password, and a trimmed reason longer
    // than 2 characters; not while a submission runs.
    static bool valid(const QString &login, const QString &password, const QString &reason);
    bool canSubmit() const { return !m_busy && valid(m_login, m_password, m_reason); }

    // Sends the override; `succeeded` follows a success, a failure sets the error line.
    Q_INVOKABLE void submit();

signals:
    void changed();
    void succeeded();

private:
    QString m_orderId;
    QPointer<KdsScreen> m_screen;
    QString m_title;
    QString m_notReady;
    QString m_notChecked;
    QString m_login;
    QString m_password;
    QString m_reason;
    bool m_busy = false;
    QString m_error;
};
