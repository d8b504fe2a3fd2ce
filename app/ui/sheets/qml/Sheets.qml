pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import Kelmar.Connect
import Kds.Ui.Core
import Kds.Ui.Sheets

// Opens the kitchen's sheets over a page; each sheet lives while it is open. The sheets' kinds
// are made here, so a sheet opened from another one outlives it; a screen's own sheets are added
// by the screen's kind of it (StationSheets, AssemblySheets).
QtObject {
    id: sheetsObject
    required property Item host
    required property KdsScreen screen

    property Component confirmSheet: Component { ConfirmSheet {} }
    property Component remakeSheet: Component { RemakeSheet {} }
    property Component languageSheet: Component { LanguageSheet { screen: sheetsObject.screen } }
    property Component themeSheet: Component { ThemeSheet { screen: sheetsObject.screen } }
    property Component voiceSheet: Component { VoiceSheet { screen: sheetsObject.screen } }
    property Component aboutSheet: Component { AboutSheet { screen: sheetsObject.screen } }
    property Component accountDeletionSheet: Component {
        KelmarDeviceAccountDeletionSheet { texts: sheetsObject.screen.texts.common }
    }
    property Component screenMenu: Component { ScreenMenu { sheets: sheetsObject } }
    property Component stopListSheet: Component {
        StopListSheet { sheets: sheetsObject; texts: sheetsObject.screen.texts }
    }
    property Component stopReasonSheet: Component { StopReasonSheet {} }

    // Opens a sheet made from the component with the properties; it is destroyed once closed.
    function open(component, properties) {
        const all = Object.assign({ closeLabel: sheetsObject.screen.texts.common.close() }, properties)
        const sheet = component.createObject(sheetsObject.host, all)
        sheet.closed.connect(() => { if (sheet && typeof sheet.destroy === "function") sheet.destroy() })
        sheet.open()
        return sheet
    }

    // Asks for confirmation with {key, title, text, action, danger}; runs accepted() only when the
    // action button was pressed.
    function confirm(request, accepted) {
        if (!request || !request.key)
            return null
        const sheet = open(confirmSheet, { request: request })
        sheet.confirmed.connect(accepted)
        return sheet
    }
}
