pragma ComponentBehavior: Bound

import QtQuick
import Kelmar.Controls
import Kelmar.Connect

// The card of facts in the about sheet: label and value side by side when the card is wide
// enough, else the value under its label; thin lines between the rows.
Rectangle {
    id: root
    property alias rows: card.rows
    property alias version: card.version
    property alias build: card.build
    property alias language: card.language
    readonly property alias shownRows: card.shownRows
    readonly property real sizeScale: KelmarStyle.textScale > 0 ? KelmarStyle.textScale : 1
    readonly property bool sideBySide: width >= 340 * sizeScale

    objectName: "aboutCard"
    radius: KelmarTokens.radiusCard
    color: KelmarStyle.surface
    border.width: 1
    border.color: KelmarStyle.line
    implicitHeight: list.implicitHeight
    height: implicitHeight

    KelmarAboutCard { id: card }

    Column {
        id: list
        width: parent.width
        Repeater {
            model: card.shownRows
            delegate: Column {
                id: row
                required property var modelData
                required property int index
                width: list.width
                Rectangle {
                    visible: row.index > 0
                    width: parent.width
                    height: 1
                    color: KelmarStyle.line
                }
                Item {
                    width: parent.width
                    height: Math.max(label.implicitHeight, root.sideBySide ? value.implicitHeight : 0)
                            + (root.sideBySide ? 0 : value.implicitHeight + 2) + 24
                    KelmarText {
                        id: label
                        x: 16
                        y: 12
                        width: root.sideBySide ? 112 * root.sizeScale : parent.width - 32
                        wrapMode: Text.Wrap
                        text: row.modelData.label
                        color: KelmarStyle.inkMuted
                        size: KelmarTokens.textSmall
                    }
                    KelmarText {
                        id: value
                        objectName: row.modelData.key
                        x: root.sideBySide ? label.x + label.width + 12 : 16
                        y: root.sideBySide ? 12 : label.y + label.implicitHeight + 2
                        width: parent.width - x - 16
                        wrapMode: Text.Wrap
                        text: row.modelData.value
                    }
                }
            }
        }
    }
}
