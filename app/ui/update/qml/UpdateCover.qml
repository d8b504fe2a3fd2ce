pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Update

// The full page over the whole program: the launch screen while an update is installed at
// start-up, the required-update screen while the server no longer accepts this version.
Rectangle {
    id: root
    required property UpdateView view
    objectName: "updateCover"
    visible: view.covered
    color: KelmarStyle.page
    Accessible.role: Accessible.AlertMessage
    Accessible.name: view.title

    // Nothing underneath takes a tap while the cover is shown.
    MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons; onWheel: (wheel) => wheel.accepted = true }

    Flickable {
        anchors.fill: parent
        anchors.margins: KelmarTokens.spaceXl
        contentHeight: Math.max(height, column.implicitHeight)
        clip: true
        Column {
            id: column
            width: Math.min(480, parent.width)
            x: (parent.width - width) / 2
            y: Math.max(0, (root.height - 32 - implicitHeight) / 2)
            spacing: KelmarTokens.spaceL
            Rectangle {
                width: 64; height: 64; radius: width / 2
                anchors.horizontalCenter: parent.horizontalCenter
                color: KelmarStyle.neutralTint
                KelmarIcon { anchors.centerIn: parent; name: "refresh"; color: KelmarStyle.neutralInk; size: 32 }
            }
            KelmarText {
                objectName: "updateCoverTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: root.view.title
                size: KelmarTokens.textTitleLarge
                font.weight: Font.Bold
            }
            Repeater {
                model: root.view.lines
                KelmarText {
                    required property string modelData
                    width: column.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: modelData
                    color: KelmarStyle.inkSecondary
                    size: KelmarTokens.textLabel
                }
            }
            ProgressBar {
                objectName: "updateCoverProgress"
                width: parent.width
                visible: root.view.cover === UpdateView.LaunchCover || root.view.busy
                indeterminate: !root.view.progressKnown
                value: root.view.progress
            }
            KelmarButton {
                objectName: "updateCoverInstall"
                visible: root.view.cover === UpdateView.RequiredCover
                fullWidth: true
                width: parent.width
                text: root.view.installText
                enabled: root.view.installEnabled
                onActivated: root.view.install()
            }
            KelmarButton {
                objectName: "updateCoverCheckAgain"
                visible: root.view.cover === UpdateView.RequiredCover
                kind: "secondary"
                fullWidth: true
                width: parent.width
                text: root.view.checkAgainText
                enabled: root.view.checkAgainEnabled
                onActivated: root.view.checkAgain()
            }
        }
    }
}
