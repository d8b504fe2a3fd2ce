pragma ComponentBehavior: Bound

import QtQuick
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Station

// The switch between the orders and the dishes view, each with its count.
Rectangle {
    id: root
    required property StationModel station
    required property Strings texts
    color: KdsTheme.well
    radius: KelmarTokens.radiusControl
    implicitWidth: items.implicitWidth + 8
    implicitHeight: items.implicitHeight + 8

    component ModeItem: KelmarPressable {
        id: item
        property int mode
        property string name
        property string label
        property string count
        readonly property bool selected: root.station.mode === mode
        objectName: "mode-" + name
        radius: KelmarTokens.radiusSegment
        width: Math.max(48, itemRow.implicitWidth + 28)
        height: Math.max(48, itemRow.implicitHeight + 12)
        Accessible.name: label
        Accessible.checkable: true
        Accessible.checked: selected
        onActivated: root.station.mode = mode
        Rectangle {
            anchors.fill: parent
            radius: KelmarTokens.radiusSegment
            color: item.selected ? KdsTheme.card : "transparent"
        }
        Row {
            id: itemRow
            anchors.centerIn: parent
            spacing: KelmarTokens.spaceS
            KelmarText {
                anchors.verticalCenter: parent.verticalCenter
                text: item.label
                size: KelmarTokens.textControl
                font.weight: item.selected ? Font.Bold : Font.DemiBold
                color: item.selected ? KdsTheme.ink : KdsTheme.inkMuted
                wrapMode: Text.NoWrap
            }
            Rectangle {
                objectName: "count-" + item.name
                property string text: countText.text
                anchors.verticalCenter: parent.verticalCenter
                radius: KelmarTokens.radiusTag
                color: item.selected ? KdsTheme.ink : "transparent"
                width: countText.implicitWidth + 14
                height: countText.implicitHeight + 4
                KelmarText {
                    id: countText
                    anchors.centerIn: parent
                    text: item.count
                    size: KelmarTokens.textLabel
                    font.weight: Font.Bold
                    color: item.selected ? KdsTheme.card : KdsTheme.inkMuted
                    wrapMode: Text.NoWrap
                }
            }
        }
    }

    Row {
        id: items
        x: 4
        y: 4
        ModeItem {
            mode: StationModel.Orders
            name: "orders"
            label: root.texts.modeOrders()
            count: root.station.ordersCount
        }
        ModeItem {
            mode: StationModel.Dishes
            name: "dishes"
            label: root.texts.modeDishes()
            count: root.station.dishesCount
        }
    }
}
