import QtQuick
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Sheets

// The clock: hours and minutes of the program clock, redrawn every 15 seconds.
KelmarText {
    required property TopBarModel bar
    objectName: "clock"
    leftPadding: KelmarTokens.spaceL
    rightPadding: KelmarTokens.spaceL
    text: bar.clockText
    font.weight: Font.Bold
    color: KdsTheme.ink
    wrapMode: Text.NoWrap
}
