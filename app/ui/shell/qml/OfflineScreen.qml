import QtQuick
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Sheets

// A bound device without its device record yet: the poll keeps trying; the cook may retry now
// or pair the screen again.
Rectangle {
    id: root
    required property KdsScreen screen
    objectName: "offlineScreen"
    color: KdsTheme.page

    Sheets {
        id: screenSheets
        host: root
        screen: root.screen
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 640)
        spacing: KelmarTokens.spaceXl
        KelmarIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "cloudOff"
            size: 96
            color: KdsTheme.attentionInk
        }
        KelmarText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.screen.texts.noServer()
            size: KelmarTokens.textHeadlineLarge
            font.weight: Font.Bold
            color: KdsTheme.ink
        }
        KelmarText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.screen.texts.retryingAuto()
            size: KelmarTokens.textItem
            color: KdsTheme.inkMuted
        }
        KelmarButton {
            objectName: "retryNow"
            anchors.horizontalCenter: parent.horizontalCenter
            kind: "secondary"
            text: root.screen.texts.common.retry()
            labelSize: KelmarTokens.textTitle
            labelWeight: Font.Bold
            minWidth: 120
            minHeight: 64
            onActivated: root.screen.retryNow()
        }
        KelmarPressable {
            id: pairAgain
            objectName: "pairAgain"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(88, pairLabel.implicitWidth + 32)
            height: 56
            radius: KelmarTokens.radiusControl
            Accessible.name: pairLabel.text
            onActivated: screenSheets.confirm(root.screen.unpairConfirmation(), () => root.screen.unpair())
            KelmarText {
                id: pairLabel
                anchors.centerIn: parent
                text: root.screen.texts.pairAgain()
                size: KelmarTokens.textTitle
                font.weight: Font.Bold
                color: KdsTheme.ink
                wrapMode: Text.NoWrap
            }
        }
    }
}
