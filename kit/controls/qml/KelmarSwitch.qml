import QtQuick
import QtQuick.Controls
import Kelmar.Controls

// The kit's switch, the toolkit's one drawn in the kit's colours: on, the track takes the action
// colour and the knob stands at its right end; off, a bordered track in the subtle fill with the
// knob at its left. The label follows, in ink; a focus ring while focused from the keyboard.
Switch {
    id: root
    spacing: KelmarTokens.spaceL
    font.family: KelmarStyle.fontFamily

    indicator: Rectangle {
        objectName: "switchTrack"
        implicitWidth: 56
        implicitHeight: 28
        x: root.text ? (root.mirrored ? root.width - width - root.rightPadding : root.leftPadding)
                     : root.leftPadding + (root.availableWidth - width) / 2
        y: root.topPadding + (root.availableHeight - height) / 2
        radius: height / 2
        color: root.checked ? KelmarStyle.action : KelmarStyle.subtle
        border.width: root.visualFocus ? 2 : (root.checked ? 0 : 1)
        border.color: root.visualFocus ? KelmarStyle.ink : KelmarStyle.controlBorder
        opacity: root.enabled ? 1 : 0.5

        Rectangle {
            objectName: "switchKnob"
            width: parent.height - 6
            height: width
            radius: width / 2
            y: 3
            x: root.checked ? parent.width - width - 3 : 3
            color: root.checked ? KelmarStyle.onAction : KelmarStyle.surface
            border.width: root.checked ? 0 : 1
            border.color: KelmarStyle.controlBorder
            Behavior on x {
                enabled: !KelmarStyle.reducedMotion
                NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
            }
        }
    }

    contentItem: Text {
        leftPadding: root.indicator && !root.mirrored ? root.indicator.width + root.spacing : 0
        rightPadding: root.indicator && root.mirrored ? root.indicator.width + root.spacing : 0
        text: root.text
        font: root.font
        color: KelmarStyle.ink
        opacity: root.enabled ? 1 : 0.6
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
    }
}
