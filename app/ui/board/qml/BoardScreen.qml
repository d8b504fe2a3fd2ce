import QtQuick
import Kelmar.Controls
import Kelmar.Connect
import Kds.Ui.Core
import Kds.Ui.Sheets
import Kds.Ui.Board

// The guests' board: the branch's mark and name, the clock and the settings button, then the
// preparing and the ready numbers. Nothing but the settings button answers a touch.
Rectangle {
    id: root
    required property KdsScreen screen
    objectName: "boardScreen"
    color: KdsTheme.page
    readonly property bool wide: boardModel.wide(width, KelmarStyle.textScale)

    BoardModel {
        id: boardModel
        objectName: "boardModel"
        screen: root.screen
    }
    TopBarModel {
        id: topBar
        objectName: "topBarModel"
        screen: root.screen
    }
    Sheets {
        id: screenSheets
        host: root
        screen: root.screen
    }

    Item {
        id: header
        x: 32
        y: 20
        width: parent.width - 64
        height: 56
        Row {
            id: mark
            anchors.verticalCenter: parent.verticalCenter
            NetworkLogo {
                objectName: "boardLogo"
                visible: boardModel.hasLogo
                bytes: boardModel.logo
                name: boardModel.branchName
                size: 56
                maxWidth: 220
            }
            Rectangle {
                objectName: "boardLetter"
                visible: !boardModel.hasLogo
                width: 56
                height: 56
                radius: KelmarTokens.radiusControl
                color: KelmarStyle.action
                Text {
                    anchors.centerIn: parent
                    text: boardModel.letter
                    font.family: KelmarStyle.fontFamily
                    font.pixelSize: Math.round(KelmarTokens.textHeadlineLarge * KelmarStyle.textScale)
                    font.weight: Font.Bold
                    color: KelmarStyle.onAction
                }
            }
        }
        KelmarText {
            objectName: "branchName"
            anchors.left: mark.right
            anchors.leftMargin: KelmarTokens.spaceXl
            anchors.right: side.left
            anchors.rightMargin: KelmarTokens.spaceXl
            anchors.verticalCenter: parent.verticalCenter
            text: boardModel.branchName
            size: KelmarTokens.textDisplaySmall
            font.weight: Font.Bold
            color: KdsTheme.ink
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Row {
            id: side
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            KelmarText {
                objectName: "numberOnReceipt"
                visible: root.wide
                anchors.verticalCenter: parent.verticalCenter
                rightPadding: KelmarTokens.space3xl
                text: root.screen.texts.numberOnReceipt()
                size: KelmarTokens.textTitle
                color: KdsTheme.inkMuted
                wrapMode: Text.NoWrap
            }
            ConnectionBadge {
                visible: root.wide && !boardModel.online
                anchors.verticalCenter: parent.verticalCenter
                bar: topBar
                showTitle: false
            }
            KdsClock {
                bar: topBar
                size: KelmarTokens.textDisplay
                anchors.verticalCenter: parent.verticalCenter
            }
            ScreenMenuButton {
                sheets: screenSheets
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    ConnectionBadge {
        id: belowBadge
        x: 32
        anchors.top: header.bottom
        anchors.topMargin: KelmarTokens.spaceL
        visible: !root.wide && !boardModel.online
        bar: topBar
        showTitle: false
    }

    Row {
        id: columns
        x: 32
        anchors.top: belowBadge.visible ? belowBadge.bottom : header.bottom
        anchors.topMargin: KelmarTokens.space2xl
        anchors.bottom: parent.bottom
        anchors.bottomMargin: KelmarTokens.space5xl
        width: parent.width - 64
        spacing: KelmarTokens.space3xl
        BoardColumn {
            objectName: "preparing"
            board: boardModel
            width: (columns.width - 24) / 2
            height: columns.height
            color: KdsTheme.card
            border.width: 1
            border.color: KdsTheme.cardBorder
            title: root.screen.texts.preparing()
            icon: "dot"
            titleColor: KelmarStyle.warningInk
            numberColor: KdsTheme.ink
            numbers: boardModel.preparing
        }
        BoardColumn {
            objectName: "readyColumn"
            board: boardModel
            width: (columns.width - 24) / 2
            height: columns.height
            color: KelmarStyle.action
            title: root.screen.texts.canPickUp()
            icon: "check"
            titleColor: KelmarStyle.onAction
            numberColor: KelmarStyle.onAction
            numbers: boardModel.readyRest
            hasHighlight: boardModel.hasHighlight
            highlight: boardModel.highlight
            justReady: boardModel.justReady
            justText: root.screen.texts.justNow()
            highlightColor: KelmarStyle.action
        }
    }
}
