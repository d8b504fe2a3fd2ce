import QtQuick
import Kelmar.Controls
import Kds.Ui.Core

// Light, dark or the system's mode: the choice takes effect at once; the button only closes.
KelmarSheet {
    id: sheet
    required property KdsScreen screen
    maxWidth: 520
    title: screen.texts.screenThemeTitle()
    closeKey: "closeTheme"

    KelmarSegmented {
        objectName: "themeSwitch"
        width: parent.width
        expand: true
        accessibleName: sheet.screen.texts.common.theme()
        segments: [
            { value: 0, label: sheet.screen.texts.common.themeLight(), key: "theme.light" },
            { value: 1, label: sheet.screen.texts.common.themeDark(), key: "theme.dark" },
            { value: 2, label: sheet.screen.texts.common.themeSystem(), key: "theme.system" }
        ]
        selected: sheet.screen.themeMode
        onChosen: (value) => sheet.screen.chooseTheme(value)
    }
    bottom: KelmarButton {
        objectName: "themeDone"
        width: parent.width
        text: sheet.screen.texts.common.done()
        labelSize: KelmarTokens.textTitle
        labelWeight: Font.Bold
        minHeight: 64
        onActivated: sheet.close()
    }
}
