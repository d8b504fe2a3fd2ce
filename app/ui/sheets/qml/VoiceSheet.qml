import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Sheets

// Whether this screen speaks, how loud and when it stays silent; every rule is the form's.
KelmarSheet {
    id: sheet
    required property KdsScreen screen
    required property VoiceForm form
    maxWidth: 560
    title: form.title
    closeKey: "closeVoice"

    Column {
        width: parent.width
        spacing: KelmarTokens.spaceXl

        KelmarText {
            objectName: "voiceBranch"
            width: parent.width
            text: sheet.form.branchLine
            size: KelmarTokens.textBody
            color: KdsTheme.inkMuted
        }
        KelmarSwitch {
            objectName: "voiceOnHere"
            width: parent.width
            text: sheet.form.onHereText
            font.pixelSize: KelmarTokens.textLead
            font.weight: Font.DemiBold
            checked: sheet.form.on
            onToggled: sheet.form.setOn(checked)
            KelmarFocusRing { radius: KelmarTokens.radiusControl }
        }
        KelmarText {
            objectName: "voiceWay"
            width: parent.width
            text: sheet.form.wayLine
            size: KelmarTokens.textBody
            color: KdsTheme.inkMuted
        }
        Row {
            width: parent.width
            spacing: KelmarTokens.spaceL
            KelmarText {
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.form.volumeText
                size: KelmarTokens.textBody
            }
            Slider {
                objectName: "voiceVolume"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 220
                from: 0
                to: 1
                stepSize: 0.1
                snapMode: Slider.SnapAlways
                enabled: sheet.form.on
                value: sheet.form.volume
                onMoved: sheet.form.setVolume(value)
                KelmarFocusRing { radius: KelmarTokens.radiusControl }
            }
            KelmarText {
                objectName: "voiceVolumeLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.form.volumeLabel
                size: KelmarTokens.textBody
            }
        }
        KelmarSwitch {
            objectName: "voiceQuiet"
            width: parent.width
            text: sheet.form.quietText
            font.pixelSize: KelmarTokens.textLead
            checked: sheet.form.quiet
            onToggled: sheet.form.setQuiet(checked)
            KelmarFocusRing { radius: KelmarTokens.radiusControl }
        }
        KelmarText {
            width: parent.width
            text: sheet.form.quietNote
            size: KelmarTokens.textLabel
            color: KdsTheme.inkMuted
        }
        Row {
            objectName: "quietHours"
            visible: sheet.form.quiet
            spacing: KelmarTokens.spaceL
            KelmarText {
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.form.fromText
                size: KelmarTokens.textBody
            }
            ComboBox {
                objectName: "quietFrom"
                model: sheet.form.hours
                currentIndex: sheet.form.quietFrom
                onActivated: (index) => sheet.form.setQuietFrom(index)
            }
            KelmarText {
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.form.toText
                size: KelmarTokens.textBody
            }
            ComboBox {
                objectName: "quietTo"
                model: sheet.form.hours
                currentIndex: sheet.form.quietTo
                onActivated: (index) => sheet.form.setQuietTo(index)
            }
        }
        KelmarButton {
            objectName: "voiceListen"
            visible: sheet.form.canListen
            text: sheet.form.listenText
            icon: "speaker"
            onActivated: sheet.form.listen()
        }
    }
    bottom: KelmarButton {
        objectName: "voiceDone"
        width: parent.width
        kind: "secondary"
        text: sheet.screen.texts.common.close()
        labelSize: KelmarTokens.textTitle
        labelWeight: Font.Bold
        minHeight: 64
        onActivated: sheet.close()
    }
}
