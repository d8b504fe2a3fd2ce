#pragma once

#include "app/state/binding_admin.h"
#include "app/net/kds_routes.h"
#include "app/state/kds_message.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class KdsContext;
class KdsEdgeRoute;
class KdsRefreshLoop;
class KdsTapQueue;
class KdsControllerTestSeam;
class KelmarPhoneSignIn;

// The binding of this screen: the administrator's sign-in, binding the device to a branch in a
// role, and the ways a binding ends (unpaired here, unbound by an administrator, leaving the
// network), with the server address typed by hand.
class KdsBinding
{
public:
    KdsBinding(KdsContext &context, KdsEdgeRoute &edge, KdsRefreshLoop &loop, KdsTapQueue &taps);
    ~KdsBinding();

    // The administrator signed in to bind this screen; none otherwise.
    const std::optional<BindingAdmin> &admin() const { return m_admin; }
    // The second-factor step under way: its server and network serve the later sign-in requests.
    const std::optional<KelmarPhoneCode> &phoneCode() const { return m_phoneCode; }
    // The reply that confirmed a new authenticator, until the backup codes have been shown.
    const std::optional<QJsonObject> &backupPending() const { return m_backupPending; }
    // A sign-in held until its temporary password is changed.
    const std::optional<KelmarPhoneSigned> &passwordPending() const { return m_passwordPending; }
    // The server refused the device token: an administrator unbound the device.
    bool revoked() const { return m_revoked; }

    std::optional<QString> signInServer() const;
    KelmarSignInNext signInAdmin(QString phone, QString password,
                                 std::function<KelmarSignInFailed(std::exception_ptr)> failed);
    QCoro::Task<QList<KelmarBindOption>> bindOptions(std::optional<QString> restaurantId);
    QCoro::Task<void> bind(QString restaurantId, KelmarBindOption option, QString name);
    QCoro::Task<void> otherAdmin();
    void bindAgain();
    QCoro::Task<void> unpair();
    QCoro::Task<void> leaveNetwork();
    QCoro::Task<void> connectByAddress(QString address);

    // Forgets the binding: the token, the loops, the client and the device record.
    QCoro::Task<void> forget(std::optional<KdsMessage> message, bool revoked = false);

private:
    friend class KdsControllerTestSeam;

    // The phone sign-in engine, built on first use.
    KelmarPhoneSignIn &_phone();
    // Turns a sign-in into the signed-in administrator (needs "device.manage"); signs out on
    // failure, except when the password must be changed first (the sign-in waits in
    // passwordPending).
    QCoro::Task<void> _adminSignedIn(KelmarPhoneSigned signedIn);
    // Changes the temporary password of the pending sign-in, then finishes it.
    QCoro::Task<void> _setNewPassword(QString current, QString fresh, std::optional<QString> code);
    // Signs a person out; every failure is ignored.
    QCoro::Task<void> _logout(QString server, QString token);
    // POST without authorisation to the server of the code step under way.
    QCoro::Task<QJsonObject> _public(KdsRoute route);
    // A signed-in step of a second-factor reply, on the code step's server and network.
    KelmarPhoneSigned _signed(const QJsonObject &reply) const;
    // The caller's operations of the sign-in flow.
    QCoro::Task<KelmarTotpSetup> _setup(QString challenge);
    QCoro::Task<QStringList> _confirmEnrol(QString challenge, QString code);
    QCoro::Task<void> _finish();
    QCoro::Task<void> _sendCode(QString challenge, QString code);

    KdsContext &m_context;
    KdsEdgeRoute &m_edge;
    KdsRefreshLoop &m_loop;
    KdsTapQueue &m_taps;

    bool m_revoked = false;
    std::optional<BindingAdmin> m_admin;
    std::shared_ptr<KelmarPhoneSignIn> m_phone;
    std::optional<KelmarPhoneCode> m_phoneCode;
    std::optional<QJsonObject> m_backupPending;
    std::optional<KelmarPhoneSigned> m_passwordPending;
};
