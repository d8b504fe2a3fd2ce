import QtQuick
import Kelmar.Controls
import Kelmar.Connect
import Kds.Ui.Core
import Kds.Ui.Sheets

// Which device, branch and station this is, who is on the line, and the program's version.
KelmarSheet {
    id: sheet
    required property KdsScreen screen
    property ScreenMenuModel bar
    maxWidth: 560
    title: screen.texts.common.aboutTitle()
    closeKey: "closeAbout"

    KelmarAboutCardView {
        width: parent.width
        rows: sheet.bar ? sheet.bar.aboutRows : []
        version: sheet.screen.appVersion
        build: sheet.screen.appBuild
        language: sheet.screen.language
    }
    // A zip of the logs and the state for the network's support (no secret in it).
    Column {
        width: parent.width
        spacing: KelmarTokens.spaceM
        visible: sheet.screen.support.available
        KelmarButton {
            objectName: "aboutSupportBundle"
            width: parent.width
            kind: "secondary"
            icon: "info"
            text: sheet.screen.support.label
            enabled: !sheet.screen.support.busy
            onActivated: sheet.screen.support.make()
        }
        KelmarNote {
            objectName: "aboutSupportNote"
            width: parent.width
            visible: text !== ""
            text: sheet.screen.support.note
        }
    }
    bottom: KelmarButton {
        objectName: "aboutDone"
        width: parent.width
        text: sheet.screen.texts.common.done()
        labelSize: KelmarTokens.textTitle
        labelWeight: Font.Bold
        minHeight: 64
        onActivated: sheet.close()
    }
}
