#pragma once

// The bind screen's models over a controller against the real local server, which plays the
// network's server and the directory; with the one-time codes of the test accounts worked out here.

#include "server_fixture.h"
#include "totp_code.h"

#include "kit/connect/phone_sign_in.h"
#include "app/ui/bind/bind_model.h"
#include "kit/connect/ui/sign_in_form.h"
#include "app/ui/core/kds_screen.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QTcpServer>

#include <memory>

// An address where nothing listens.
inline QString closedOrigin()
{
    QTcpServer listener;
    listener.listen(QHostAddress::LocalHost, 0);
    const quint16 port = listener.serverPort();
    listener.close();
    return QStringLiteral("http://127.0.0.1:") + QString::number(port);
}

struct BindFixture : ServerFixture
{
    std::unique_ptr<KdsScreen> screen;
    std::unique_ptr<KelmarBindModel> model;

    explicit BindFixture(bool withDirectory = true)
    {
        build(quick(), withDirectory ? server->base() : QString());
        directory->setProbeUrl(server->origin().toString() + QStringLiteral("/generate_204"));
        directory->setTimeout(2s);
        start();
        KdsControllerTestSeam::phone(*controller).setTimeout(2s);
    }
    ~BindFixture()
    {
        model.reset();
        screen.reset();
    }

    KelmarBindModel &open()
    {
        screen = std::make_unique<KdsScreen>(*controller, *theme);
        model = std::make_unique<KelmarBindModel>();
        model->setScreen(screen.get());
        return *model;
    }

    devserver::DemoAccount account(const char *key) const
    {
        return server->demo().accounts.value(QLatin1String(key));
    }

    KelmarSignInForm &form() const { return *model->signIn(); }

    // Types the phone and password and presses "Войти"; waits for the reply.
    void signIn(const QString &phone, const QString &password)
    {
        KelmarSignInForm &f = form();
        f.phoneEdited(phone);
        f.setPassword(password);
        f.submit();
        waitIdle(f);
    }
    void signIn(const char *key) { signIn(account(key).phone, account(key).password); }

    // Waits until the form is no longer busy, or gone: a sign-in that succeeds moves the screen to
    // the place page, which replaces the form.
    static void waitIdle(KelmarSignInForm &f)
    {
        const QPointer<KelmarSignInForm> form(&f);
        QTRY_VERIFY_WITH_TIMEOUT(!form || !form->busy(), 15000);
    }
};
