import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Assembly

// Handing an order out without the checks: what is missing, the administrator's login, password
// and reason; its failures stay in the dialog.
KelmarSheet {
    id: sheet
    required property OverrideForm form
    required property Strings texts
    maxWidth: 760
    title: form.title
    closeKey: "closeOverride"

    Connections {
        target: sheet.form
        function onSucceeded() { sheet.close() }
    }

    component Field: Column {
        id: field
        property alias label: fieldLabel.text
        property alias input: input
        property string key
        width: parent ? parent.width : 0
        spacing: KelmarTokens.spaceS
        KelmarText {
            id: fieldLabel
            size: KelmarTokens.textLead
            color: KelmarStyle.inkSecondary
        }
        TextField {
            id: input
            objectName: field.key
            width: field.width
            font.pixelSize: Math.round(KelmarTokens.textItem * KelmarStyle.textScale)
            color: KelmarStyle.fieldInk
            background: Rectangle {
                radius: KelmarTokens.radiusField
                color: KelmarStyle.surface
                border.width: input.activeFocus ? 2 : 1
                border.color: input.activeFocus ? KelmarStyle.ink : KelmarStyle.controlBorder
            }
            padding: KelmarTokens.spaceL
        }
    }

    KelmarText {
        objectName: "overrideNotReady"
        visible: text.length > 0
        width: parent.width
        text: sheet.form.notReadyText
        size: KelmarTokens.textLead
    }
    KelmarText {
        objectName: "overrideNotChecked"
        visible: text.length > 0
        width: parent.width
        text: sheet.form.notCheckedText
        size: KelmarTokens.textLead
    }
    KelmarCallout {
        width: parent.width
        kind: "attention"
        text: sheet.texts.overrideNote()
    }
    Field {
        key: "overrideLogin"
        label: sheet.texts.common.login()
        input.text: sheet.form.login
        input.onTextEdited: sheet.form.login = input.text
    }
    Field {
        key: "overridePassword"
        label: sheet.texts.common.password()
        input.echoMode: TextInput.Password
        input.inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        input.text: sheet.form.password
        input.onTextEdited: sheet.form.password = input.text
    }
    Field {
        key: "overrideReason"
        label: sheet.texts.reason()
        input.maximumLength: sheet.form.reasonLimit
        input.text: sheet.form.reason
        input.onTextEdited: sheet.form.reason = input.text
    }
    KelmarText {
        objectName: "overrideError"
        visible: text.length > 0
        width: parent.width
        text: sheet.form.error
        size: KelmarTokens.textLead
        color: KelmarStyle.dangerInk
    }
    bottom: KelmarButton {
        objectName: "overrideSubmit"
        width: parent.width
        kind: "main"
        enabled: sheet.form.canSubmit
        text: sheet.texts.handOut()
        labelSize: KelmarTokens.textTitle
        labelWeight: Font.Bold
        minHeight: 64
        onActivated: sheet.form.submit()
    }
}
