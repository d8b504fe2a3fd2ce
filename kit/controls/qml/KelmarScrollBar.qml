import QtQuick
import QtQuick.Controls
import Kelmar.Controls

// The thin scroll bar: 4 wide, rounded, muted ink at half opacity, shown only while scrolling and
// fading out 700 ms after. Not draggable.
ScrollBar {
    id: bar
    interactive: false
    policy: ScrollBar.AsNeeded
    padding: KelmarTokens.space2xs
    minimumSize: 0.05
    contentItem: Rectangle {
        implicitWidth: 4
        implicitHeight: 4
        radius: KelmarTokens.radiusHair
        color: KelmarStyle.inkMuted
        opacity: bar.active && bar.size < 1.0 ? 0.5 : 0
        Behavior on opacity {
            enabled: !KelmarStyle.reducedMotion
            SequentialAnimation {
                PauseAnimation { duration: bar.active ? 0 : 700 }
                NumberAnimation { duration: 300 }
            }
        }
    }
    background: Item {}
}
