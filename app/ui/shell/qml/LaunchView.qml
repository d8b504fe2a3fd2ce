import QtQuick
import Kelmar.Controls
import Kelmar.Brand
import Kds.Ui.Core

// Shown while the controller starts: the brand mark with its blinking dot.
Rectangle {
    id: root
    required property KdsScreen screen
    objectName: "launchView"
    color: KdsTheme.page

    VembaLogo {
        objectName: "vembaLogo"
        anchors.centerIn: parent
        markHeight: 48
        link: 1
        name: root.screen.texts.appTitle()
        caption: root.screen.texts.common.vembaCaption
        linkText: root.screen.texts.common.linkSyncing()
    }
}
