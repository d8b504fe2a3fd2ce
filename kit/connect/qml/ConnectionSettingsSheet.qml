import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kelmar.Connect

// The hidden connection settings: a server address typed by hand. Opens over the sign-in page and
// closes once an address was saved or on "Отмена".
Popup {
    id: root
    required property KelmarConnectionForm form
    required property KelmarStrings texts
    // The program's name on the brand mark.
    property string appTitle
    signal done(bool saved)

    objectName: "connectionSettings"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? parent.width : 400
    height: parent ? parent.height : 600
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 0
    background: Rectangle { color: KelmarStyle.page }

    Connections {
        target: root.form
        function onFinished(saved) {
            root.done(saved)
            root.close()
        }
    }

    contentItem: EntryFrame {
        appTitle: root.appTitle
        caption: root.texts.vembaCaption
        linkText: root.texts.linkOnline()
        KelmarText { width: parent.width; wrapMode: Text.Wrap; text: root.texts.connectionSettings(); size: KelmarTokens.textTitleLarge; font.weight: Font.Bold }
        KelmarText { width: parent.width; wrapMode: Text.Wrap; text: root.texts.connectionSettingsText(); color: KelmarStyle.inkMuted }
        EntryField {
            width: parent.width
            label: root.texts.branchAddress()
            help: root.texts.branchAddressHelp()
            error: root.form.error
            errorLines: 4
            fieldKey: "connectionAddress"
            inputHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            text: root.form.address
            field.focus: true
            onEdited: root.form.address = field.text
            onAccepted: root.form.save()
        }
        KelmarButton {
            objectName: "connectionSave"
            width: parent.width
            text: root.texts.save()
            enabled: !root.form.saving
            onActivated: root.form.save()
        }
        KelmarButton {
            objectName: "connectionCancel"
            width: parent.width
            kind: "secondary"
            text: root.texts.cancel()
            enabled: !root.form.saving
            onActivated: root.form.cancel()
        }
    }
}
