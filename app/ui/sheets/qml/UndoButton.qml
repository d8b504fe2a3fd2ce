import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Sheets

// Takes back the newest dish tap; enabled exactly while the device's undo window lasts.
KelmarPressable {
    id: root
    required property TopBarModel bar
    required property Strings texts
    property bool wide: true
    objectName: "undoLast"
    enabled: bar.undoEnabled
    radius: KelmarTokens.radiusControl
    // Implicit sizes, which the top bar's layout reads: narrow, a 52 by 52 square with the icon.
    implicitWidth: wide ? content.implicitWidth + 32 : 52
    implicitHeight: 52
    Accessible.name: texts.undoLast()
    ToolTip.visible: !wide && hovered
    ToolTip.text: texts.undoLast()
    onActivated: bar.undo()

    Rectangle {
        anchors.fill: parent
        radius: KelmarTokens.radiusControl
        color: root.enabled ? KdsTheme.card : KdsTheme.well
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: KelmarTokens.spaceM
        KelmarIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "undo"
            size: root.wide ? 22 : 24
            color: root.enabled ? KdsTheme.ink : KdsTheme.inkMuted
        }
        KelmarText {
            visible: root.wide
            anchors.verticalCenter: parent.verticalCenter
            text: root.texts.undoLast()
            size: KelmarTokens.textControl
            font.weight: Font.DemiBold
            color: root.enabled ? KdsTheme.ink : KdsTheme.inkMuted
            wrapMode: Text.NoWrap
        }
    }
}
