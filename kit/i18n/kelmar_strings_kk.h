#pragma once

#include "kit/i18n/kelmar_strings.h"

// The Kazakh texts of the shared entry kit; entries not overridden here read as in Russian
// (duration, hoursMinutesShort, minutesShort, networkUnavailable and a few words that are the same in both
// languages: codeLabel, phoneHint, screenKind).
class KelmarStringsKk : public KelmarStrings
{
public:
    // The one Kazakh shared table.
    static const KelmarStringsKk &instance();

    QString code() const override;
    QString serverError() const override;
    QString inMinutes(int minutes) const override;
    QString phoneNumber() const override;
    QString password() const override;
    QString showPassword() const override;
    QString hidePassword() const override;
    QString signIn() const override;
    QString signingIn() const override;
    QString forgotPassword() const override;
    QString notMyNetwork() const override;
    QString retry() const override;
    QString back() const override;
    QString network(const QString &name) const override;
    QString networkLogo() const override;
    QString bindKitchen() const override;
    QString bindIntro() const override;
    QString wrongPhoneOrPassword() const override;
    QString phoneNeeded() const override;
    QString tooManyTries() const override;
    QString lockedFor(std::optional<int> minutes) const override;
    QString directoryUnavailable() const override;
    QString directoryDown() const override;
    QString cannotReachVemba() const override;
    QString chooseNetworkTitle() const override;
    QString chooseNetworkText() const override;
    QString codeTitle() const override;
    QString codeText() const override;
    QString backupCode() const override;
    QString backupCodeText() const override;
    QString useBackupCode() const override;
    QString useAppCode() const override;
    QString enrolTitle() const override;
    QString enrolRequiredText() const override;
    QString enrolText() const override;
    QString totpKey() const override;
    QString totpAccount(const QString &account) const override;
    QString copy() const override;
    QString copied() const override;
    QString backupTitle() const override;
    QString backupText() const override;
    QString copyCodes() const override;
    QString backupSaved() const override;
    QString forgotTitle() const override;
    QString forgotText() const override;
    QString newPasswordTitle() const override;
    QString newPasswordText() const override;
    QString newPasswordLabel() const override;
    QString newPasswordAgain() const override;
    QString newPasswordRules() const override;
    QString newPasswordLength() const override;
    QString newPasswordSame() const override;
    QString passwordsDiffer() const override;
    QString newPasswordSave() const override;
    QString bindSignedInAs(const QString &name) const override;
    QString bindNoBranches() const override;
    QString bindNoStations() const override;
    QString bindAction() const override;
    QString binding() const override;
    QString bindOtherPerson() const override;
    QString bindNoRight() const override;
    QString deviceUnbound() const override;
    QString unboundText() const override;
    QString bindAgain() const override;
    QString changeNetworkText(const std::optional<QString> &network) const override;
    QString deleteAccount() const override;
    QString deleteAccountDevice() const override;
    QString close() const override;
    QString aboutVersion() const override;
    QString aboutTitle() const override;
    QString aboutDevice() const override;
    QString versionWithBuild(const QString &version, int build) const override;
    QString connectionSettings() const override;
    QString connectionSettingsText() const override;
    QString branchAddress() const override;
    QString branchAddressHelp() const override;
    QString save() const override;
    QString cancel() const override;
    QString testServer() const override;
    QString done() const override;
    QString theme() const override;
    QString themeLight() const override;
    QString themeDark() const override;
    QString themeSystem() const override;
    QString language() const override;
    QString linkOnline() const override;
    QString linkSyncing() const override;
    QString offline() const override;
    std::optional<QString> vembaCaption() const override;
    QString changeNetwork() const override;
    QString changeNetworkTitle() const override;
    QString changeNetworkAction() const override;

private:
    KelmarStringsKk() = default;
};
