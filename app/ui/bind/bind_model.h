#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "kit/connect/ui/connection_form.h"
#include "kit/connect/ui/entry_model.h"
#include "kit/connect/ui/place_form.h"
#include "kit/connect/ui/sign_in_form.h"
#include "kit/i18n/kelmar_language.h"
#include "app/ui/core/kds_screen.h"

class Strings;

// The kitchen's bind screen without its drawing: which entry page the controller's state calls
// for (the unbound notice, the sign-in, the place choice), the forms of those pages wired to the
// controller's binding operations, and the connection settings behind the brand mark.
class KelmarBindModel : public KelmarEntryModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    enum Page { Unbound, SignIn, Place };
    Q_ENUM(Page)

private:
    Q_PROPERTY(KdsScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(Page page READ page NOTIFY pageChanged)
    Q_PROPERTY(KelmarSignInForm *signIn READ signIn NOTIFY pageChanged)
    Q_PROPERTY(KelmarPlaceForm *place READ place NOTIFY pageChanged)
    Q_PROPERTY(KelmarLanguage *language READ language NOTIFY screenChanged)

public:
    explicit KelmarBindModel(QObject *parent = nullptr);
    ~KelmarBindModel() override;

    KdsScreen *screen() const { return m_screen; }
    void setScreen(KdsScreen *screen);
    Page page() const { return m_page; }
    // The form of the page shown; null on the other pages.
    KelmarSignInForm *signIn() const { return m_signIn; }
    KelmarPlaceForm *place() const { return m_place; }
    const KelmarStrings &texts() const override;
    bool hasNetwork() const override;
    // "Сеть «…»" of the joined network; empty without one.
    QString networkLine() const override;
    QString networkInitial() const override;
    // The joined network's name and logo bytes; empty without a network or a logo.
    QString networkName() const override;
    QByteArray networkLogo() const override;
    // The controller's status line on the first step; empty when none.
    QString notice() const override;
    // The network theme's logo (KdsScreen::networkLogo).
    QByteArray themeLogo() const override;
    // The controller's language, for the entry frame's switch; null without a screen.
    KelmarLanguage *language() const;

    // The page for the controller's state: revoked first, then no administrator, else the place.
    static Page pageOf(bool revoked, bool adminSignedIn);

    Q_INVOKABLE void bindAgain();
    // Signs the administrator out so that another one can sign in; a failure goes to the snack bar.
    Q_INVOKABLE void otherAdmin();
    // What the not-my-network confirmation says: {key, title, text, action, danger}.
    Q_INVOKABLE QVariantMap notMineConfirmation() const;
    // Forgets the joined network (after the confirmation); a failure goes to the snack bar.
    Q_INVOKABLE void leaveNetwork();
    // The connection settings' form, over the address in use (none shown with a joined network).
    // Owned by the model until the page closes it (`finished`).
    Q_INVOKABLE KelmarConnectionForm *openConnectionSettings();

signals:
    void screenChanged();
    void pageChanged();
    // Five quick taps on the brand mark on the sign-in page: the views open the settings.
    void serviceTaps();

private:
    void update();
    void rebuild();
    const Strings &strings() const;

    QPointer<KdsScreen> m_screen;
    Page m_page = SignIn;
    bool m_built = false;
    QPointer<KelmarSignInForm> m_signIn;
    QPointer<KelmarPlaceForm> m_place;
    QPointer<KelmarConnectionForm> m_connection;
    QMetaObject::Connection m_joinConnection;
};
