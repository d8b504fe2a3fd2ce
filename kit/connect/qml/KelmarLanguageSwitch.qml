import QtQuick
import Kelmar.Controls
import Kelmar.Connect

// The two-segment language switch: the current language selected, a tap chooses the other one.
// Its segments are 44 high in the large variant and 32 otherwise, at least 48 on a touch screen.
KelmarSegmented {
    id: root
    property alias language: choice.language
    property bool large: false
    property bool padTargets: true
    objectName: "languageSwitch"
    compact: !large
    segmentHeight: padTargets ? Math.max(48, large ? 44 : 32) : (large ? 44 : 32)
    segments: choice.segments
    selected: choice.selected
    accessibleName: choice.accessibleName
    onChosen: (value) => choice.choose(value)
    // The segmented control takes its width from outside: both labels side by side, bold.
    width: measureRu.implicitWidth + measureKk.implicitWidth + 2 * (2 * (compact ? 6 : 8) + 16) + 4 + 8

    KelmarLanguageChoice { id: choice }
    KelmarText { id: measureRu; visible: false; text: choice.segments[0].label; size: root.compact ? KelmarTokens.textSmall : KelmarTokens.textLabel; font.weight: Font.Bold }
    KelmarText { id: measureKk; visible: false; text: choice.segments[1].label; size: root.compact ? KelmarTokens.textSmall : KelmarTokens.textLabel; font.weight: Font.Bold }
}
