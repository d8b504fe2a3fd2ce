import QtQuick
import QtQuick.Controls
import Kelmar.Controls

// A modal bottom sheet no wider than maxWidth: a title row with a round close button, the
// contents 14 apart, then the bottom part; it scrolls when taller than the window. Escape, the
// close button or a tap outside close it.
Popup {
    id: sheet
    property string title
    property string closeKey: "close"
    property string closeLabel
    property real maxWidth: 760
    default property alias contents: body.data
    property alias bottom: bottomPart.data
    readonly property real innerWidth: width - 40

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(parent ? parent.width : maxWidth, maxWidth)
    height: Math.min(frame.implicitHeight, parent ? parent.height - 24 : frame.implicitHeight)
    // How far below its place the sheet is while it slides in or out.
    property real slide: 0
    x: parent ? (parent.width - width) / 2 : 0
    y: (parent ? parent.height - height : 0) + slide

    Overlay.modal: Rectangle { color: "#66000000" }

    enter: Transition {
        NumberAnimation {
            property: "slide"
            from: sheet.height
            to: 0
            duration: KelmarStyle.motion(220)
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "slide"
            from: 0
            to: sheet.height
            duration: KelmarStyle.motion(220)
            easing.type: Easing.InCubic
        }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: KelmarTokens.radiusSheet
            color: KelmarStyle.surface
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 28
            color: KelmarStyle.surface
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            width: 36
            height: 4
            radius: KelmarTokens.radiusHair
            color: KelmarStyle.outline
        }
    }

    contentItem: Flickable {
        id: frame
        implicitHeight: column.implicitHeight + 40
        contentHeight: column.implicitHeight + 40
        contentWidth: width
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: KelmarScrollBar {}

        Column {
            id: column
            x: 20
            y: 20
            width: frame.width - 40
            spacing: KelmarTokens.spaceLPlus
            Item {
                width: parent.width
                height: Math.max(titleText.implicitHeight, closeButton.height)
                KelmarText {
                    id: titleText
                    anchors.left: parent.left
                    anchors.right: closeButton.left
                    anchors.rightMargin: KelmarTokens.spaceL
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheet.title
                    size: KelmarTokens.textTitle
                    font.weight: Font.Bold
                }
                KelmarRoundButton {
                    id: closeButton
                    objectName: sheet.closeKey
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    label: sheet.closeLabel
                    onActivated: sheet.close()
                }
            }
            Column {
                id: body
                width: parent.width
                spacing: KelmarTokens.spaceLPlus
            }
            Item {
                width: 1
                height: 2
                visible: bottomPart.children.length > 0
            }
            Column {
                id: bottomPart
                width: parent.width
                spacing: KelmarTokens.spaceM
            }
        }
    }
}
