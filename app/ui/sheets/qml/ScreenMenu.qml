pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Sheets

// The screen menu: the cooks on the line, remaking a finished task, starting a pre-order, then
// the device's entries. It follows the controller while open.
KelmarSheet {
    id: menu
    required property var sheets
    // The menu's model (the staff bar's too) and the maker of the sheets' forms.
    readonly property ScreenMenuModel bar: ScreenMenuModel { screen: menu.sheets.screen }
    readonly property SheetForms forms: SheetForms { screen: menu.sheets.screen }
    readonly property Strings texts: sheets.screen.texts
    maxWidth: 820
    title: texts.screenSettings()
    closeKey: "closeMenu"

    Connections {
        target: menu.bar
        function onLeftNetwork() { menu.close() }
    }

    function activate(key) {
        if (key === "menuLanguage") {
            sheets.open(sheets.languageSheet, {})
        } else if (key === "menuTheme") {
            sheets.open(sheets.themeSheet, {})
        } else if (key === "menuVoice") {
            const form = forms.voiceForm()
            if (form)
                sheets.open(sheets.voiceSheet, { form: form })
        } else if (key === "menuAbout") {
            sheets.open(sheets.aboutSheet, { bar: menu.bar })
        } else if (key === "deleteAccount") {
            sheets.open(sheets.accountDeletionSheet, {})
        } else if (key === "menuRefresh") {
            bar.refresh()
        } else if (key === "unpair") {
            sheets.confirm(bar.confirmation("unpair"), () => {
                if (menu.opened)
                    menu.close()
                bar.unpair()
            })
        } else if (key === "leaveNetwork") {
            sheets.confirm(bar.confirmation("leaveNetwork"), () => {
                if (menu.opened)
                    bar.leaveNetwork()
            })
        }
    }

    Column {
        width: parent.width
        spacing: KelmarTokens.spaceLPlus
        visible: menu.bar.hasDevice

        StaffBar {
            width: parent.width
            bar: menu.bar
            sheets: menu.sheets
        }
        KelmarText {
            objectName: "teamTap"
            width: parent.width
            text: menu.texts.teamTap()
            size: KelmarTokens.textLabel
            color: KdsTheme.inkMuted
        }
        Column {
            width: parent.width
            spacing: KelmarTokens.spaceM
            visible: menu.bar.readyTasks.length > 0
            KelmarText {
                text: menu.texts.remakeReady()
                size: KelmarTokens.textControl
                font.weight: Font.Bold
                color: KdsTheme.inkMuted
            }
            Flow {
                width: parent.width
                spacing: KelmarTokens.spaceM
                Repeater {
                    model: menu.bar.readyTasks
                    delegate: KdsSmallButton {
                        required property var modelData
                        objectName: modelData.key
                        width: Math.max(implicitWidth, 180)
                        text: modelData.label
                        icon: "replay"
                        onActivated: {
                            const form = menu.forms.remakeForm(modelData.taskId)
                            if (form)
                                menu.sheets.open(menu.sheets.remakeSheet, { form: form })
                        }
                    }
                }
            }
        }
        Column {
            width: parent.width
            spacing: KelmarTokens.spaceM
            visible: menu.bar.upcomingTasks.length > 0
            KelmarText {
                text: menu.texts.preorders()
                size: KelmarTokens.textControl
                font.weight: Font.Bold
                color: KdsTheme.inkMuted
            }
            Flow {
                width: parent.width
                spacing: KelmarTokens.spaceM
                Repeater {
                    model: menu.bar.upcomingTasks
                    delegate: KdsSmallButton {
                        required property var modelData
                        objectName: modelData.key
                        width: Math.max(implicitWidth, 180)
                        text: modelData.label
                        icon: "play"
                        onActivated: {
                            const taskId = modelData.taskId
                            menu.sheets.confirm(menu.bar.confirmation("startNow", taskId), () => menu.bar.startNow(taskId))
                        }
                    }
                }
            }
        }
        KdsSmallButton {
            objectName: "menuStopList"
            visible: menu.bar.showStopList
            width: Math.max(implicitWidth, 180)
            text: menu.bar.stopListText
            icon: "block"
            onActivated: {
                const form = menu.forms.stopListForm()
                if (form)
                    menu.sheets.open(menu.sheets.stopListSheet, { form: form })
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: KdsTheme.divider
        }
        KelmarText {
            objectName: "menuDeviceName"
            width: parent.width
            text: menu.bar.deviceName
            size: KelmarTokens.textControl
            color: KdsTheme.inkMuted
        }
        Column {
            width: parent.width
            Repeater {
                model: menu.bar.entries
                delegate: KelmarPressable {
                    id: entry
                    required property var modelData
                    objectName: modelData.key
                    width: parent.width
                    height: Math.max(56, entryText.implicitHeight + 16)
                    radius: KelmarTokens.radiusControl
                    Accessible.name: modelData.text
                    onActivated: menu.activate(modelData.key)
                    Row {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: KelmarTokens.spaceXl
                        KelmarIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: entry.modelData.icon
                            size: 26
                            color: KdsTheme.ink
                        }
                        KelmarText {
                            id: entryText
                            anchors.verticalCenter: parent.verticalCenter
                            width: entry.width - 80
                            text: entry.modelData.text
                            size: KelmarTokens.textEmphasis
                            font.weight: Font.DemiBold
                            color: KdsTheme.ink
                        }
                    }
                }
            }
        }
    }
    bottom: KelmarButton {
        objectName: "menuDone"
        width: parent.width
        kind: "secondary"
        text: menu.texts.common.close()
        labelSize: KelmarTokens.textTitle
        labelWeight: Font.Bold
        minHeight: 64
        onActivated: menu.close()
    }
}
