#pragma once

#include <QString>

#include <optional>

// The Russian texts of the shared entry kit (sign-in, pairing, connection settings, updates, common
// words). KelmarStringsKk derives from it and overrides every entry it translates; an entry it does
// not override reads the same in both languages.
//
// Adding an entry: declare it here as a virtual const method, write the Russian text in
// kelmar_strings.cpp, override it in KelmarStringsKk unless it is one of the entries that stay
// Russian, and add a row to the list in tests/i18n/tst_text_tables.cpp.
class KelmarStrings
{
public:
    virtual ~KelmarStrings() = default;
    KelmarStrings(const KelmarStrings &) = delete;
    KelmarStrings &operator=(const KelmarStrings &) = delete;

    // The one Russian shared table.
    static const KelmarStrings &instance();

    // "ru" or "kk": the language of this table.
    virtual QString code() const;

    virtual QString serverError() const;

    // Minutes as a short duration: "45 мин", "1 ч", "2 ч 5 мин", negative with the minus sign
    // U+2212; every number is tied to its unit by a no-break space.
    virtual QString duration(int minutes) const;
    virtual QString hoursMinutesShort(int hours, int minutes) const;
    virtual QString minutesShort(int minutes) const;
    // "через " and the duration; in Kazakh the Kazakh duration followed by " кейін".
    virtual QString inMinutes(int minutes) const;

    // Sign-in: the phone-and-password step.
    virtual QString phoneNumber() const;
    virtual QString phoneHint() const;
    virtual QString password() const;
    virtual QString showPassword() const;
    virtual QString hidePassword() const;
    virtual QString signIn() const;
    virtual QString signingIn() const;
    virtual QString forgotPassword() const;
    virtual QString notMyNetwork() const;
    virtual QString retry() const;
    virtual QString back() const;

    // Network line: the network's name in quotes.
    virtual QString network(const QString &name) const;
    virtual QString networkLogo() const;

    // The kitchen screen's bind heading and its line under it.
    virtual QString bindKitchen() const;
    virtual QString bindIntro() const;

    // Failures of the phone sign-in.
    virtual QString wrongPhoneOrPassword() const;
    virtual QString phoneNeeded() const;
    virtual QString tooManyTries() const;
    // Too many sign-in attempts; with the minutes to wait when the server said how long.
    virtual QString lockedFor(std::optional<int> minutes) const;
    virtual QString directoryUnavailable() const;
    virtual QString directoryDown() const;
    virtual QString cannotReachVemba() const;
    virtual QString networkUnavailable(const QString &name) const;

    // Network choice.
    virtual QString chooseNetworkTitle() const;
    virtual QString chooseNetworkText() const;

    // Second factor: the code step and the code field.
    virtual QString codeTitle() const;
    virtual QString codeText() const;
    virtual QString codeLabel() const;
    virtual QString backupCode() const;
    virtual QString backupCodeText() const;
    virtual QString useBackupCode() const;
    virtual QString useAppCode() const;

    // Second factor: setting up the authenticator.
    virtual QString enrolTitle() const;
    virtual QString enrolRequiredText() const;
    virtual QString enrolText() const;
    virtual QString totpKey() const;
    virtual QString totpAccount(const QString &account) const;
    virtual QString copy() const;
    virtual QString copied() const;

    // Second factor: the backup codes.
    virtual QString backupTitle() const;
    virtual QString backupText() const;
    virtual QString copyCodes() const;
    virtual QString backupSaved() const;

    // Forgotten password.
    virtual QString forgotTitle() const;
    virtual QString forgotText() const;

    // Setting a new password in place of a temporary one.
    virtual QString newPasswordTitle() const;
    virtual QString newPasswordText() const;
    virtual QString newPasswordLabel() const;
    virtual QString newPasswordAgain() const;
    virtual QString newPasswordRules() const;
    virtual QString newPasswordLength() const;
    virtual QString newPasswordSame() const;
    virtual QString passwordsDiffer() const;
    virtual QString newPasswordSave() const;

    // Place choice.
    virtual QString bindSignedInAs(const QString &name) const;
    virtual QString bindNoBranches() const;
    virtual QString screenKind() const;
    virtual QString bindNoStations() const;
    virtual QString bindAction() const;
    virtual QString binding() const;
    virtual QString bindOtherPerson() const;
    virtual QString bindNoRight() const;

    // A device an administrator unbound.
    virtual QString deviceUnbound() const;
    virtual QString unboundText() const;
    virtual QString bindAgain() const;

    // Leaving the network: what the confirmation says.
    virtual QString changeNetworkText(const std::optional<QString> &network) const;

    // The account deletion sheet.
    virtual QString deleteAccount() const;
    virtual QString deleteAccountDevice() const;
    virtual QString close() const;

    // The about card's version row: its label, and the version with the build (the version alone
    // for a build below 1).
    virtual QString aboutVersion() const;
    // The about sheet's title and its fact labels.
    virtual QString aboutTitle() const;
    virtual QString aboutDevice() const;
    virtual QString aboutBranch() const;
    virtual QString aboutStation() const;
    virtual QString versionWithBuild(const QString &version, int build) const;

    // Connection settings and the test-server bar.
    virtual QString connectionSettings() const;
    virtual QString connectionSettingsText() const;
    virtual QString branchAddress() const;
    virtual QString branchAddressHelp() const;
    virtual QString save() const;
    virtual QString cancel() const;
    virtual QString testServer() const;

    // Look, the language and theme choices, the brand mark, and the screen menu's network entry.
    virtual QString done() const;
    virtual QString theme() const;
    virtual QString themeLight() const;
    virtual QString themeDark() const;
    virtual QString themeSystem() const;
    virtual QString language() const;
    virtual QString linkOnline() const;
    virtual QString linkSyncing() const;
    virtual QString offline() const;
    // The caption set beneath the wordmark; none where the drawn lockup carries it.
    virtual std::optional<QString> vembaCaption() const;
    virtual QString changeNetwork() const;
    virtual QString changeNetworkTitle() const;
    virtual QString changeNetworkAction() const;

protected:
    KelmarStrings() = default;
};

// The shared table of the language: Kazakh for exactly "kk", Russian for any other code.
const KelmarStrings &kelmarStringsFor(const QString &code);
