import QtQuick
import QtQuick.Controls
import Kelmar.Controls

// A labelled text field with its error (or help) line under it.
Column {
    id: root
    property string label
    property string error
    property string help
    property int errorLines: 3
    property alias field: input
    property alias text: input.text
    property alias placeholder: input.placeholderText
    property alias echoMode: input.echoMode
    property alias inputHints: input.inputMethodHints
    property string fieldKey
    property Item trailing: null
    signal accepted()
    signal edited()

    spacing: KelmarTokens.spaceS
    KelmarText {
        text: root.label
        color: KelmarStyle.inkMuted
        size: KelmarTokens.textSmall
    }
    TextField {
        id: input
        objectName: root.fieldKey
        width: parent.width
        font.pixelSize: KelmarTokens.textLead
        // The theme's own field colours: the style's defaults are for a light page.
        color: KelmarStyle.fieldInk
        placeholderTextColor: KelmarStyle.placeholderInk
        selectionColor: KelmarStyle.selection
        selectedTextColor: KelmarStyle.onSelection
        rightPadding: root.trailing ? KelmarTokens.spaceFieldTrailing : KelmarTokens.spaceL
        onAccepted: root.accepted()
        onTextEdited: root.edited()
        background: Rectangle {
            radius: KelmarTokens.radiusField
            color: KelmarStyle.surface
            border.width: input.activeFocus ? 2 : 1
            border.color: root.error.length > 0 ? KelmarStyle.error
                          : input.activeFocus ? KelmarStyle.action : KelmarStyle.controlBorder
        }
        implicitHeight: 54
    }
    KelmarText {
        objectName: root.fieldKey + "Error"
        width: parent.width
        visible: text.length > 0
        wrapMode: Text.Wrap
        maximumLineCount: root.error.length > 0 ? root.errorLines : 3
        elide: Text.ElideRight
        text: root.error.length > 0 ? root.error : root.help
        color: root.error.length > 0 ? KelmarStyle.error : KelmarStyle.ink
        size: KelmarTokens.textSmall
    }
}
