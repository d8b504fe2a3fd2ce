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
