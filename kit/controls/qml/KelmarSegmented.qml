pragma ComponentBehavior: Bound

import QtQuick
import Kelmar.Controls

// A single choice as joined segments: in one row when the labels fit, otherwise in one column.
// segments: [{value, label, key}]
Rectangle {
    id: root
    property var segments: []
    property var selected
    property bool compact: false
    property bool expand: false
    property real segmentHeight: 44
    property string accessibleName
    signal chosen(var value)

    readonly property var labels: segments.map(s => s.label)
    readonly property bool fits: KelmarStyle.segmentsFit(labels, width, compact, expand)

    color: KelmarStyle.page
    radius: KelmarTokens.radiusControl
    implicitWidth: flow.implicitWidth + 8
    implicitHeight: flow.implicitHeight + 8
    Accessible.name: accessibleName

    Grid {
        id: flow
        x: 4
        y: 4
        columns: root.fits ? root.segments.length : 1
        spacing: KelmarTokens.spaceXs
        Repeater {
            model: root.segments
            delegate: KelmarPressable {
                id: seg
                required property var modelData
                readonly property bool isSelected: root.selected === modelData.value
                objectName: modelData.key
                radius: KelmarTokens.radiusInner
                width: !root.fits ? root.width - 8
                       : root.expand ? (root.width - 8 - 4 * (root.segments.length - 1)) / root.segments.length
                       : label.implicitWidth + 2 * (root.compact ? 6 : 8) + 16
                height: Math.max(root.segmentHeight, label.implicitHeight + (root.segmentHeight >= 40 ? 16 : 8))
                Accessible.name: modelData.label
                Accessible.checkable: true
                Accessible.checked: isSelected
                onActivated: root.chosen(modelData.value)
                Rectangle {
                    anchors.fill: parent
                    radius: KelmarTokens.radiusInner
                    color: seg.isSelected ? KelmarStyle.brandTint : "transparent"
                    border.width: seg.isSelected ? 1.5 : 0
                    border.color: KelmarStyle.action
                    Behavior on color {
                        enabled: !KelmarStyle.reducedMotion
                        ColorAnimation { duration: 100 }
                    }
                }
                KelmarText {
                    id: label
                    anchors.centerIn: parent
                    text: seg.modelData.label
                    size: root.compact ? KelmarTokens.textSmall : KelmarTokens.textLabel
                    font.weight: seg.isSelected ? Font.Bold : Font.DemiBold
                    color: seg.isSelected ? KelmarStyle.brandInk : KelmarStyle.inkMuted
                    wrapMode: Text.NoWrap
                }
            }
        }
    }
}
