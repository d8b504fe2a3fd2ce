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
        property alias text: input.text
        property alias echoMode: input.echoMode
        property alias inputMethodHints: input.inputMethodHints
        property alias maximumLength: input.maximumLength
        property string key
        signal textEdited()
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
            onTextEdited: field.textEdited()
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
        text: sheet.form.login
        onTextEdited: sheet.form.login = text
    }
    Field {
        key: "overridePassword"
        label: sheet.texts.common.password()
        echoMode: TextInput.Password
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        text: sheet.form.password
        onTextEdited: sheet.form.password = text
    }
    Field {
        key: "overrideReason"
        label: sheet.texts.reason()
        maximumLength: sheet.form.reasonLimit
        text: sheet.form.reason
        onTextEdited: sheet.form.reason = text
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
