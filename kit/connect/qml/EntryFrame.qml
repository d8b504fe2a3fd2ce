import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kelmar.Brand
import Kelmar.Connect

// The frame of every entry page: a scrollable centred column with the brand mark on top, the
// page's content, and a link at the bottom. Taps on the brand mark are reported (five quick taps
// open the service page where the page allows it).
Rectangle {
    id: root
    property real maxWidth: 400
    property string appTitle
    property string caption
    property string linkText
    property string bottomText
    property bool bottomEnabled: true
    property string bottomKey: "entryBottomLink"
    // The device's language (KelmarLanguage); the switch at the top right chooses it.
    property var language: null
    default property alias contents: column.data
    signal brandTapped()
    signal bottomActivated()

    color: KelmarStyle.page

    KelmarLanguageSwitch {
        id: languageSwitch
        z: 1
        visible: root.language !== null
        language: root.language
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: KelmarTokens.spaceL
        // Shrunk to fit when the page is narrow.
        transformOrigin: Item.TopRight
        scale: Math.min(1, (root.width - 24) / Math.max(1, width))
    }

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.topMargin: languageSwitch.visible ? languageSwitch.height * languageSwitch.scale + KelmarTokens.spaceL : 0
        contentHeight: Math.max(height - 16, inner.implicitHeight + 40)
        clip: true
        // A swipe stops at the page's ends (as every list of the program does), and once the page
        // stands still its movement is over at once: Qt 6.4 counts it as moving for its 0.4 s
        // fix-up even when nothing is left to fix, and takes a press in that time only as the
        // stop of the movement, so the tap on the control just brought into view was lost.
        boundsBehavior: Flickable.StopAtBounds
        function endMovementAtRest() {
            if (moving && !dragging && !flicking)
                cancelFlick()
        }
        onDraggingChanged: endMovementAtRest()
        onFlickingChanged: endMovementAtRest()
        ScrollBar.vertical: KelmarScrollBar {}

        Item {
            id: inner
            width: Math.min(flick.width - 48, root.maxWidth)
            x: (flick.width - width) / 2
            height: flick.contentHeight
            implicitHeight: brand.height + column.implicitHeight + bottom.height + 80

            Column {
                id: stack
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: -bottom.height / 2
                spacing: KelmarTokens.space3xl
                Item {
                    id: brand
                    objectName: "brandMark"
                    width: logo.width
                    height: logo.height
                    VembaLogo {
                        id: logo
                        markHeight: 32
                        link: 0
                        name: root.appTitle
                        caption: root.caption
                        linkText: root.linkText
                    }
                    TapHandler {
                        onTapped: root.brandTapped()
                    }
                }
                Column {
                    id: column
                    width: parent.width
                    spacing: KelmarTokens.spaceXl
                }
            }
            KelmarButton {
                id: bottom
                objectName: root.bottomKey
                visible: root.bottomText.length > 0
                anchors.bottom: parent.bottom
                anchors.bottomMargin: KelmarTokens.spaceXl
                anchors.horizontalCenter: parent.horizontalCenter
                kind: "secondary"
                text: root.bottomText
                enabled: root.bottomEnabled
                onActivated: root.bottomActivated()
            }
        }
    }

    // More of the page lies below the fold: the bottom edge fades out and a round button shows
    // the way down; tapping it scrolls to the end. The button keeps to the right edge, clear of the
    // page's column, so it never lies over the middle of a control scrolled to the bottom edge.
    Item {
        id: moreBelow
        objectName: "moreBelow"
        readonly property bool more: flick.contentHeight - flick.contentY - flick.height > 8
        anchors.left: flick.left
        anchors.right: flick.right
        anchors.bottom: flick.bottom
        height: 72
        opacity: more ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: KelmarStyle.motion(150) } }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(KelmarStyle.page.r, KelmarStyle.page.g, KelmarStyle.page.b, 0) }
                GradientStop { position: 0.7; color: KelmarStyle.page }
            }
        }
        KelmarPressable {
            objectName: "moreBelowButton"
            width: 44
            height: 44
            radius: KelmarTokens.radiusPill
            anchors.right: parent.right
            anchors.rightMargin: KelmarTokens.spaceXl
            anchors.bottom: parent.bottom
            anchors.bottomMargin: KelmarTokens.spaceMPlus
            enabled: moreBelow.more
            Accessible.ignored: true
            onActivated: flick.contentY = Math.max(0, flick.contentHeight - flick.height)
            Rectangle {
                anchors.fill: parent
                radius: KelmarTokens.radiusPill
                color: KelmarStyle.surface
                border.width: 1
                border.color: KelmarStyle.outline
            }
            KelmarIcon {
                anchors.centerIn: parent
                name: "chevronDown"
                size: 22
                color: KelmarStyle.inkSecondary
            }
        }
    }
}
