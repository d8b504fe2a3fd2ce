#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <exception>
#include <functional>

#include "app/i18n/strings.h"
#include "app/ui/core/key_map.h"
#include "kit/i18n/kelmar_strings.h"
#include "app/ui/update/update_view.h"
#include "app/ui/core/support_bundle_model.h"

class KdsController;
class KelmarThemeChoice;
class KelmarUpdate;
class NetworkThemeController;

// The kitchen text table, by name for the views (`required property Strings texts`).
struct StringsForeign
{
    Q_GADGET
    QML_FOREIGN(Strings)
    QML_NAMED_ELEMENT(Strings)
    QML_UNCREATABLE("one table per language, read from KdsScreen.texts")
};

// The shared table under the kitchen one (`texts.common`), known to QML by its C++ type only: the
// entry module gives it its name.
struct KdsCommonStringsForeign
{
    Q_GADGET
    QML_FOREIGN(KelmarStrings)
    QML_ANONYMOUS
};

// The root of what is shown: which screen the controller's state calls for, the text table of the
// current language, the language and theme choices, and the one snack bar through which every
// kitchen action reports a failure (`guard`). Made by the program's entry; the views read it and
// call its verbs.
class KdsScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program's entry")

public:
    enum Screen { Launch, Bind, Offline, Station, Assembly, Board };
    Q_ENUM(Screen)

private:
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
    // The kitchen table of the current language (`screen.texts.queueEmpty()`, the shared words
    // through `screen.texts.common.close()`); notifies when the language changes.
    Q_PROPERTY(Strings *texts READ texts NOTIFY languageChanged)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(int themeMode READ themeMode NOTIFY themeChanged)
    Q_PROPERTY(QString snackText READ snackText NOTIFY snackChanged)
    Q_PROPERTY(int snackSerial READ snackSerial NOTIFY snackChanged)
    // The snack bar tells of a failure (error colours) rather than of a change that went through.
    Q_PROPERTY(bool snackError READ snackError NOTIFY snackChanged)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // The update checker's facts: the program's version (empty without the checker) and whether
    // the server is a test server.
    Q_PROPERTY(QString appVersion READ appVersion NOTIFY updateChanged)
    Q_PROPERTY(int appBuild READ appBuild NOTIFY updateChanged)
    Q_PROPERTY(bool testServer READ testServer NOTIFY updateChanged)
    // The update bar and the update covers.
    Q_PROPERTY(UpdateView *updateView READ updateView CONSTANT)
    // The network's logo (image bytes; empty while there is none) from its theme, for every screen
    // that shows the network's mark.
    Q_PROPERTY(QByteArray networkLogo READ networkLogo NOTIFY networkThemeChanged)
    Q_PROPERTY(bool hasNetworkLogo READ hasNetworkLogo NOTIFY networkThemeChanged)
    // The cards show the number of their place on the screen: a key of the key map was pressed in
    // the last 20 seconds.
    Q_PROPERTY(bool placesShown READ placesShown NOTIFY placesShownChanged)
    // The about sheet's support bundle.
    Q_PROPERTY(SupportBundleModel *support READ support CONSTANT)

public:
    KdsScreen(KdsController &controller, KelmarThemeChoice &themeChoice, QObject *parent = nullptr);
    ~KdsScreen() override;

    // The screen for the controller's state.
    static Screen screenOf(const KdsController &controller);

    Screen screen() const { return m_screen; }
    Strings *texts() const { return qmlTable(strings()); }
    QString language() const;
    int themeMode() const;
    QString snackText() const { return m_snackText; }
    int snackSerial() const { return m_snackSerial; }
    bool snackError() const { return m_snackError; }
    // The controller's status line; empty when none.
    QString message() const;
    KdsController &controller() const { return m_controller; }
    KelmarThemeChoice &themeChoice() const { return m_themeChoice; }
    const Strings &strings() const;

    // The update checker the screens read; may be none (then no version and no test-server bar).
    void setUpdate(KelmarUpdate *update);
    KelmarUpdate *updateChecker() const;
    QString appVersion() const;
    int appBuild() const;
    bool testServer() const;
    UpdateView *updateView() const { return m_updateView; }
    SupportBundleModel *support() const { return m_support; }

    // The network theme the screens read; may be none (then no logo).
    void setNetworkTheme(NetworkThemeController *networkTheme);
    NetworkThemeController *networkTheme() const;
    QByteArray networkLogo() const;
    bool hasNetworkLogo() const;

    // The key map of the setting "kds.keyMap" (the default where it is not set), read once.
    const KdsKeyMap &keyMap() const { return m_keyMap; }
    void setKeyMap(const KdsKeyMap &map) { m_keyMap = map; }
    bool placesShown() const { return m_placesTimer.isActive(); }
    // A key of the key map was pressed: the places show for 20 seconds more.
    void keyMapUsed();

    // The offline screen's buttons.
    Q_INVOKABLE void retryNow();
    Q_INVOKABLE void unpair();
    // What the unpair confirmation says: {key, title, text, action, danger}.
    Q_INVOKABLE QVariantMap unpairConfirmation() const;

    Q_INVOKABLE void chooseLanguage(const QString &code);
    // KelmarThemeMode: 0 light, 1 dark, 2 system.
    Q_INVOKABLE void chooseTheme(int mode);
    Q_INVOKABLE void hideSnack();

    // Shows the failure's text in the snack bar for 6 seconds, replacing the one shown.
    void showError(const std::exception_ptr &error);
    void showText(const QString &text);
    // A short message about a change that went through, in the neutral colours.
    void showNotice(const QString &text);

    // Runs a started action: a failure is shown while `context` still exists; `succeeded` runs
    // after a success. Never lets a failure escape.
    void run(QObject *context, QCoro::Task<void> action, std::function<void()> succeeded = {});
    // The same, for callers that wait: true when the action succeeded.
    QCoro::Task<bool> guard(QObject *context, QCoro::Task<void> action);

signals:
    // The controller notified.
    void changed();
    void screenChanged();
    void languageChanged();
    void themeChanged();
    void snackChanged();
    void updateChanged();
    void networkThemeChanged();
    void placesShownChanged();

private:
    void update();
    void show(const QString &text, bool error);

    KdsController &m_controller;
    KelmarThemeChoice &m_themeChoice;
    Screen m_screen = Launch;
    QString m_snackText;
    int m_snackSerial = 0;
    bool m_snackError = true;
    QTimer m_snackTimer;
    QTimer m_placesTimer;
    KdsKeyMap m_keyMap;
    QPointer<KelmarUpdate> m_update;
    UpdateView *m_updateView = nullptr;
    SupportBundleModel *m_support = nullptr;
    QPointer<NetworkThemeController> m_networkTheme;
};
