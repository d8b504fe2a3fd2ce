import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Sheets
import Kds.Ui.Station

// The station: the top bar, the offline panel, the message strip and the join-line strip, then
// the orders view (a row of cards) or the dishes view.
Rectangle {
    id: root
    required property KdsScreen screen
    objectName: "stationScreen"
    color: KdsTheme.page
    readonly property real textScale: KelmarStyle.textScale

    StationModel {
        id: stationModel
        objectName: "stationModel"
        screen: root.screen
    }
    TopBarModel {
        id: topBar
        objectName: "topBarModel"
        screen: root.screen
    }
    StationSheets {
        id: screenSheets
        host: root
        screen: root.screen
    }

    function openCardMenu(taskId) {
        const menu = stationModel.cardMenu(taskId)
        if (menu)
            screenSheets.open(screenSheets.cardMenuSheet, { menu: menu })
    }


    Column {
        id: header
        width: parent.width
        KdsTopBar {
            width: parent.width
            height: KdsLayout.topBarHeight(root.height)
            bar: topBar
            station: stationModel
            sheets: screenSheets
            offlineBelow: KdsLayout.offlineBelow(root.width, stationModel.online, root.textScale)
        }
        OfflinePanel {
            width: parent.width
            visible: KdsLayout.offlineBelow(root.width, stationModel.online, root.textScale)
            text: stationModel.offlineText
        }
        MessageStrip {
            width: parent.width
            visible: stationModel.message.length > 0
            text: stationModel.message
        }
        JoinLineStrip {
            width: parent.width
            visible: stationModel.showJoinLine
            text: stationModel.joinLineText
        }
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Item {
            id: ordersView
            objectName: "ordersView"
            anchors.fill: parent
            visible: stationModel.mode === StationModel.Orders

            KelmarText {
                objectName: "queueEmpty"
                anchors.centerIn: parent
                visible: stationModel.ordersCount === 0
                text: root.screen.texts.queueEmpty()
                size: KelmarTokens.textDisplaySmall
                color: KdsTheme.inkMuted
            }

            ListView {
                id: cards
                objectName: "cardRow"
                anchors.fill: parent
                anchors.topMargin: KelmarTokens.spaceXs
                anchors.bottomMargin: KelmarTokens.spaceXl
                leftMargin: KelmarTokens.space2xl
                rightMargin: KelmarTokens.space2xl
                orientation: ListView.Horizontal
                spacing: KelmarTokens.spaceL
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                cacheBuffer: Math.max(0, width)
                reuseItems: false
                model: stationModel.cards
                readonly property int cardWidth: KdsLayout.cardWidth(width - 40, 236, root.textScale)
                ScrollBar.horizontal: KelmarScrollBar {}
                // The file cannot bind its components to itself (Qt 6.4 refuses to load a bound
                // component, as the loader below does), so the delegate's and the dishes view's
                // reach for this file's ids stays unqualified.
                // qmllint disable unqualified
                delegate: OrderCard {
                    width: cards.cardWidth
                    height: cards.height
                    station: stationModel
                    texts: root.screen.texts
                    low: KdsLayout.isLow(root.height)
                    onMenuRequested: (taskId) => root.openCardMenu(taskId)
                }
            }
        }

        Loader {
            anchors.fill: parent
            active: stationModel.mode === StationModel.Dishes
            sourceComponent: DishesView {
                station: stationModel
                texts: root.screen.texts
            }
        }
        // qmllint enable unqualified
    }
}
