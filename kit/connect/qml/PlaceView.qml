pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kelmar.Connect

// The place choice after the administrator signed in: the branch, then what this screen shows
// there, then "Подключить".
Column {
    id: root
    required property KelmarPlaceForm form
    required property KelmarStrings texts
    spacing: KelmarTokens.spaceLPlus

    KelmarText { width: parent.width; wrapMode: Text.Wrap; text: root.texts.bindKitchen(); size: KelmarTokens.textHeadline; font.weight: Font.Bold }
    KelmarText { objectName: "bindSignedInAs"; width: parent.width; wrapMode: Text.Wrap; text: root.form.signedInAs; color: KelmarStyle.inkMuted }
    KelmarCallout {
        objectName: "bindNoBranches"
        visible: root.form.branches.length === 0
        width: parent.width
        kind: "attention"
        text: root.texts.bindNoBranches()
    }
    KelmarText { visible: root.form.branches.length > 0; text: root.texts.aboutBranch(); color: KelmarStyle.inkMuted; size: KelmarTokens.textSmall }
    Repeater {
        model: root.form.branches
        ChoiceTile {
            required property var modelData
            objectName: modelData.key
            width: root.width
            text: modelData.name
            chosen: root.form.branchId === modelData.id
            enabled: !root.form.binding
            onActivated: root.form.pick(modelData.id)
        }
    }
    KelmarText { visible: root.form.branchChosen; text: root.texts.screenKind(); color: KelmarStyle.inkMuted; size: KelmarTokens.textSmall }
    BusyIndicator {
        objectName: "bindLoading"
        visible: root.form.loading
        running: visible
    }
    KelmarCallout {
        objectName: "bindNoStations"
        visible: root.form.optionsLoaded && root.form.options.length === 0
        width: parent.width
        kind: "attention"
        text: root.texts.bindNoStations()
    }
    Repeater {
        model: root.form.options
        ChoiceTile {
            required property var modelData
            objectName: modelData.key
            width: root.width
            text: modelData.name
            chosen: root.form.optionKind === modelData.kind
            enabled: !root.form.binding
            onActivated: root.form.chooseOption(modelData.kind)
        }
    }
    EntryProblem { width: parent.width; message: root.form.problem }
    KelmarButton {
        objectName: "bindButton"
        width: parent.width
        text: root.form.bindText
        enabled: root.form.canBind
        onActivated: root.form.bind()
    }
}
