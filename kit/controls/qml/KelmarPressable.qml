import QtQuick
import Kelmar.Controls

// Makes an area a button: a tap, or Enter, Space or Select while focused, activates it; a hover
// tint, a focus border and a slight shrink while pressed. Disabled, it ignores taps and keys.
Item {
    id: root
    property real radius: 0
    property bool pressed: mouse.pressed || touch.pressed
    property alias hovered: mouse.containsMouse
    property bool longPressEnabled: false
    signal activated()
    signal longPressed()

    activeFocusOnTab: enabled
    Accessible.role: Accessible.Button
    Accessible.onPressAction: if (root.enabled) root.activated()

    scale: pressed ? 0.98 : 1.0
    Behavior on scale {
        enabled: !KelmarStyle.reducedMotion
        NumberAnimation { duration: 100; easing.type: Easing.OutCubic }
    }

    Keys.onPressed: (event) => {
        if (event.isAutoRepeat)
            return
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
                || event.key === Qt.Key_Select) {
            event.accepted = true
            root.activated()
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: root.enabled
        enabled: root.enabled
        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        pressAndHoldInterval: 500
        property bool held: false
        onPressed: held = false
        onPressAndHold: {
            if (root.longPressEnabled) {
                held = true
                root.longPressed()
            }
        }
        onClicked: if (!held) root.activated()

        // A finger's taps, each one its own: taken here, they never reach the mouse area as mouse
        // events made from the touch, which Qt 6.4 turns into a double click when a press comes
        // soon after another near it (a second quick tap, a tap where a swipe began) and whose
        // release it then drops, so that tap was lost.
        TapHandler {
            id: touch
            enabled: root.enabled
            acceptedDevices: PointerDevice.TouchScreen
            gesturePolicy: TapHandler.ReleaseWithinBounds
            // Without long presses a long touch is a tap like any other.
            longPressThreshold: root.longPressEnabled ? 0.5 : 3600
            onTapped: root.activated()
            onLongPressed: if (root.longPressEnabled) root.longPressed()
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: KelmarStyle.ink
        opacity: mouse.containsMouse && root.enabled ? 0.05 : 0
        z: 10
    }
    KelmarFocusRing {
        shown: root.activeFocus
        radius: root.radius
    }
}
