import QtQuick
import Kelmar.Controls
import Kelmar.Connect

// The second-factor code field: app code (six digits, sent as soon as they are typed) or backup
// code, with the switch between the two where offered.
Column {
    id: root
    required property KelmarSignInForm form
    property bool switchShown: true
    property alias field: entry.field
    spacing: KelmarTokens.spaceM

    EntryField {
        id: entry
        width: parent.width
        label: root.form.codeFieldLabel
        help: root.form.codeFieldHint
        error: root.form.codeError
        fieldKey: root.form.codeFieldKey
        inputHints: root.form.backupCodeMode ? Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText
                                             : Qt.ImhDigitsOnly
        enabled: !root.form.busy
        text: root.form.code
        onEdited: root.form.codeEdited(field.text)
        onAccepted: root.form.sendCode()
    }
    KelmarLink {
        objectName: "switchCodeKind"
        visible: root.switchShown
        text: root.form.codeSwitchText
        enabled: !root.form.busy
        onActivated: root.form.switchCodeKind()
    }
}
