import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Sheets

// The settings button: opens the screen menu.
KelmarPressable {
    id: root
    required property Sheets sheets
    objectName: "deviceMenu"
    width: 52
    height: 52
    radius: KelmarTokens.radiusControl
    Accessible.name: sheets.screen.texts.screenSettings()
    ToolTip.visible: hovered
    ToolTip.text: sheets.screen.texts.screenSettings()
    ToolTip.delay: 600
    onActivated: sheets.open(sheets.screenMenu, {})
    Rectangle {
        anchors.fill: parent
        radius: KelmarTokens.radiusControl
        color: KdsTheme.card
    }
    KelmarIcon {
        anchors.centerIn: parent
        name: "settings"
        size: 26
        color: KdsTheme.ink
    }
}
