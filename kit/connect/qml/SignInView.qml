pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kelmar.Connect

// The administrator's sign-in, step by step: phone and password, network choice, code, set-up of
// the authenticator, backup codes, forgotten password, new password. What each step shows and
// does is decided by the form.
Column {
    id: root
    required property KelmarSignInForm form
    required property KelmarEntryModel model
    readonly property KelmarStrings texts: model.texts
    readonly property int step: form.step
    // The fields' errors by field name (a map: its keys are read as they come).
    readonly property var fieldErrors: form.fieldErrors
    spacing: KelmarTokens.spaceXl

    // Header: the heading, the joined network or the line under the heading, the notice.
    KelmarText {
        objectName: "signInHeading"
        width: parent.width
        wrapMode: Text.Wrap
        text: root.texts.bindKitchen()
        size: KelmarTokens.textHeadline
        font.weight: Font.Bold
    }
    Row {
        visible: root.model.hasNetwork
        spacing: KelmarTokens.spaceL
        NetworkMark { name: root.model.networkName; logo: root.model.networkLogo }
        KelmarText {
            objectName: "signInNetwork"
            anchors.verticalCenter: parent.verticalCenter
            text: root.model.networkLine
            size: KelmarTokens.textBody
        }
    }
    // Without a joined network, the network theme's logo when there is one.
    NetworkLogo {
        objectName: "signInThemeLogo"
        visible: !root.model.hasNetwork && hasImage
        bytes: root.model.themeLogo
        name: root.texts.networkLogo()
        size: 40
    }
    KelmarText {
        objectName: "signInSubtitle"
        visible: !root.model.hasNetwork
        width: parent.width
        wrapMode: Text.Wrap
        text: root.texts.bindIntro()
        color: KelmarStyle.inkMuted
    }
    KelmarNote {
        objectName: "signInNotice"
        visible: root.step === KelmarSignInForm.Password && root.model.notice.length > 0
        width: parent.width
        text: root.model.notice
    }
    // The reply's network, unless the header already names the same network.
    KelmarText {
        objectName: "stepNetwork"
        visible: text.length > 0 && !(root.model.hasNetwork && text === root.model.networkLine)
        width: parent.width
        text: root.form.networkLine
        color: KelmarStyle.inkMuted
    }

    // --- phone and password
    Column {
        objectName: "stepPassword"
        visible: root.step === KelmarSignInForm.Password
        width: parent.width
        spacing: KelmarTokens.spaceXl
        EntryField {
            id: phoneField
            width: parent.width
            label: root.texts.phoneNumber()
            placeholder: root.texts.phoneHint()
            fieldKey: "phoneField"
            inputHints: Qt.ImhDialableCharactersOnly
            text: root.form.phone
            field.focus: root.visible && root.step === KelmarSignInForm.Password
            onEdited: {
                const edit = root.form.phoneEdited(field.text)
                if (edit.cursor >= 0)
                    field.cursorPosition = edit.cursor
            }
            onAccepted: passwordField.field.forceActiveFocus()
        }
        EntryField {
            id: passwordField
            width: parent.width
            label: root.texts.password()
            fieldKey: "passwordField"
            echoMode: root.form.showPassword ? TextInput.Normal : TextInput.Password
            text: root.form.password
            error: root.form.passwordError
            onEdited: root.form.password = field.text
            onAccepted: root.form.submit()
        }
        KelmarLink {
            objectName: "showPassword"
            text: root.form.passwordToggleText
            onActivated: root.form.showPassword = !root.form.showPassword
        }
        EntryProblem {
            width: parent.width
            message: root.form.problem
            retryShown: root.form.canRetry
            retryText: root.texts.retry()
            onRetry: root.form.retry()
        }
        KelmarButton {
            objectName: "signInButton"
            width: parent.width
            text: root.form.mainButtonText
            enabled: !root.form.busy
            onActivated: root.form.submit()
        }
        KelmarLink {
            objectName: "forgotPassword"
            text: root.texts.forgotPassword()
            enabled: !root.form.busy
            onActivated: root.form.forgot()
        }
    }

    // --- network choice
    Column {
        objectName: "stepChoose"
        visible: root.step === KelmarSignInForm.Choose
        width: parent.width
        spacing: KelmarTokens.spaceL
        KelmarText { width: parent.width; wrapMode: Text.Wrap; text: root.texts.chooseNetworkTitle(); size: KelmarTokens.textItem; font.weight: Font.Bold }
        KelmarText { width: parent.width; wrapMode: Text.Wrap; text: root.texts.chooseNetworkText(); color: KelmarStyle.inkMuted }
        Repeater {
            model: root.form.networks
            ChoiceTile {
                required property var modelData
                required property int index
                objectName: "chooseNetwork-" + index
                width: parent.width
                text: modelData.name
                markName: modelData.name
                markLogo: modelData.logo
                showMark: true
                enabled: !root.form.busy
                onActivated: root.form.choose(index)
            }
        }
        EntryProblem { width: parent.width; message: root.form.problem }
        KelmarButton { objectName: "chooseBack"; kind: "secondary"; text: root.texts.back(); onActivated: root.form.back() }
    }

    // --- code from the app
    Column {
        objectName: "stepCode"
        visible: root.step === KelmarSignInForm.Code
        width: parent.width
        spacing: KelmarTokens.spaceL
        KelmarText { width: parent.width; wrapMode: Text.Wrap; text: root.texts.codeTitle(); size: KelmarTokens.textItem; font.weight: Font.Bold }
        KelmarText { width: parent.width; wrapMode: Text.Wrap; text: root.texts.codeText(); color: KelmarStyle.inkMuted }
        CodeField {
            width: parent.width
            form: root.form
            field.focus: root.step === KelmarSignInForm.Code
        }
        EntryProblem { width: parent.width; message: root.form.problem }
        KelmarButton { objectName: "codeBack"; kind: "secondary"; text: root.texts.back(); onActivated: root.form.back() }
    }

    // --- setting up the authenticator
    Column {
        objectName: "stepEnrol"
        visible: root.step === KelmarSignInForm.Enrol
        width: parent.width
        spacing: KelmarTokens.spaceL
        KelmarText { width: parent.width; wrapMode: Text.Wrap; text: root.texts.enrolTitle(); size: KelmarTokens.textItem; font.weight: Font.Bold }
        KelmarText { width: parent.width; wrapMode: Text.Wrap; text: root.form.enrolText; color: KelmarStyle.inkMuted }
        Rectangle {
            width: 232
            height: 232
            color: "white"
            radius: KelmarTokens.radiusField
            anchors.horizontalCenter: parent.horizontalCenter
            KelmarQrImage {
                objectName: "setupQr"
                anchors.centerIn: parent
                width: 216
                height: 216
                text: root.form.setupUri
            }
        }
        KelmarText { text: root.texts.totpKey(); color: KelmarStyle.inkMuted; size: KelmarTokens.textSmall }
        TextEdit {
            objectName: "setupKey"
            width: parent.width
            readOnly: true
            selectByMouse: true
            // Breaks only between the key's groups, so no group is cut in two.
            wrapMode: TextEdit.Wrap
            text: root.form.setupKey
            color: KelmarStyle.ink
            font.pixelSize: KelmarTokens.textLead
            font.family: "monospace"
        }
        KelmarButton {
            objectName: "copySetupKey"
            kind: "secondary"
            compact: true
            text: root.texts.copy()
            onActivated: root.form.copySetupKey()
        }
        KelmarText { width: parent.width; wrapMode: Text.Wrap; text: root.form.setupAccount; color: KelmarStyle.inkMuted; size: KelmarTokens.textSmall }
        CodeField { width: parent.width; form: root.form; switchShown: false }
        EntryProblem { width: parent.width; message: root.form.problem }
        KelmarButton { objectName: "enrolBack"; kind: "secondary"; text: root.texts.back(); onActivated: root.form.back() }
    }

    // --- backup codes
    Column {
        objectName: "stepCodes"
        visible: root.step === KelmarSignInForm.Codes
        width: parent.width
        spacing: KelmarTokens.spaceL
        KelmarText { width: parent.width; wrapMode: Text.Wrap; text: root.texts.backupTitle(); size: KelmarTokens.textItem; font.weight: Font.Bold }
        KelmarText { width: parent.width; wrapMode: Text.Wrap; text: root.texts.backupText(); color: KelmarStyle.inkMuted }
        TextEdit {
            objectName: "backupCodes"
            width: parent.width
            readOnly: true
            selectByMouse: true
            text: root.form.backupCodesToCopy
            color: KelmarStyle.ink
            font.pixelSize: KelmarTokens.textLead
            font.family: "monospace"
        }
        KelmarButton {
            objectName: "copyBackupCodes"
            kind: "secondary"
            compact: true
            text: root.texts.copyCodes()
            onActivated: root.form.copyBackupCodes()
        }
        EntryProblem { width: parent.width; message: root.form.problem }
        KelmarButton {
            objectName: "backupProceed"
            width: parent.width
            text: root.texts.backupSaved()
            enabled: !root.form.busy
            onActivated: root.form.proceed()
        }
    }

    // --- forgotten password
    Column {
        objectName: "stepForgot"
        visible: root.step === KelmarSignInForm.Forgot
        width: parent.width
        spacing: KelmarTokens.spaceL
        KelmarText { width: parent.width; wrapMode: Text.Wrap; text: root.texts.forgotTitle(); size: KelmarTokens.textItem; font.weight: Font.Bold }
        KelmarText { width: parent.width; wrapMode: Text.Wrap; text: root.texts.forgotText(); color: KelmarStyle.inkMuted }
        KelmarButton { objectName: "forgotBack"; kind: "secondary"; text: root.texts.back(); onActivated: root.form.forgotBack() }
    }

    // --- new password
    Column {
        objectName: "stepNewPassword"
        visible: root.step === KelmarSignInForm.NewPassword
        width: parent.width
        spacing: KelmarTokens.spaceL
        KelmarText { width: parent.width; wrapMode: Text.Wrap; text: root.texts.newPasswordTitle(); size: KelmarTokens.textItem; font.weight: Font.Bold }
        KelmarText { width: parent.width; wrapMode: Text.Wrap; text: root.texts.newPasswordText(); color: KelmarStyle.inkMuted }
        EntryField {
            id: freshField
            width: parent.width
            label: root.texts.newPasswordLabel()
            help: root.texts.newPasswordRules()
            fieldKey: "newPasswordField"
            echoMode: root.form.showPassword ? TextInput.Normal : TextInput.Password
            text: root.form.newPassword
            error: root.fieldErrors.newPassword || ""
            field.focus: root.step === KelmarSignInForm.NewPassword
            onEdited: root.form.newPassword = field.text
            onAccepted: repeatField.field.forceActiveFocus()
        }
        EntryField {
            id: repeatField
            width: parent.width
            label: root.texts.newPasswordAgain()
            fieldKey: "repeatField"
            echoMode: root.form.showPassword ? TextInput.Normal : TextInput.Password
            text: root.form.repeat
            error: root.fieldErrors.repeat || ""
            onEdited: root.form.repeat = field.text
            onAccepted: root.form.needsCode ? newCodeField.field.forceActiveFocus() : root.form.saveNewPassword()
        }
        KelmarLink {
            objectName: "showNewPassword"
            text: root.form.passwordToggleText
            onActivated: root.form.showPassword = !root.form.showPassword
        }
        EntryField {
            id: newCodeField
            visible: root.form.needsCode
            width: parent.width
            label: root.texts.codeLabel()
            fieldKey: "newPasswordCode"
            inputHints: Qt.ImhDigitsOnly
            text: root.form.code
            error: root.form.codeError
            onEdited: root.form.codeEdited(field.text)
            onAccepted: root.form.saveNewPassword()
        }
        EntryProblem { width: parent.width; message: root.form.problem }
        KelmarButton {
            objectName: "savePassword"
            width: parent.width
            text: root.form.mainButtonText
            enabled: !root.form.busy
            onActivated: root.form.saveNewPassword()
        }
        KelmarButton { objectName: "newPasswordBack"; kind: "secondary"; text: root.texts.back(); onActivated: root.form.back() }
    }

    // The short notice after a copy.
    Rectangle {
        objectName: "copiedNotice"
        visible: root.form.copiedShown
        anchors.horizontalCenter: parent.horizontalCenter
        width: copiedText.implicitWidth + 32
        height: copiedText.implicitHeight + 16
        radius: height / KelmarTokens.radiusHair
        color: KelmarStyle.ink
        KelmarText {
            id: copiedText
            anchors.centerIn: parent
            text: root.texts.copied()
            color: KelmarStyle.surface
            size: KelmarTokens.textSmall
        }
    }

    Connections {
        target: root.form
        function onFocusCode() { newCodeField.field.forceActiveFocus() }
    }
}
