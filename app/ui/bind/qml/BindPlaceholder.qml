import QtQuick
import Kelmar.Controls
import Kelmar.Brand
import Kds.Ui.Core

// An unpaired device. The pairing flow itself lives with the sign-in screens; until it is shown
// here, this page names the program and says why it is not paired.
Rectangle {
    id: root
    required property KdsScreen screen
    objectName: "bindScreen"
    color: KdsTheme.page

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 640)
        spacing: KelmarTokens.space3xl
        VembaLogo {
            anchors.horizontalCenter: parent.horizontalCenter
            markHeight: 32
            link: 0
            name: root.screen.texts.appTitle()
            caption: root.screen.texts.common.vembaCaption
            linkText: root.screen.texts.common.linkOnline()
        }
        KelmarText {
            objectName: "bindMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: text.length > 0
            text: root.screen.message
            size: KelmarTokens.textLead
            color: KdsTheme.inkMuted
        }
    }
}
