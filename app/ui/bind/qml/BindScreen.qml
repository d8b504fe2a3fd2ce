import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Sheets
import Kds.Ui.Bind
import Kelmar.Connect

// What an unpaired kitchen screen shows: the unbound notice, the administrator's sign-in or the
// place choice, as the controller's state calls for; the connection settings behind five quick
// taps on the brand mark of the sign-in page.
Item {
    id: root
    required property KdsScreen screen
    objectName: "bindScreen"
    readonly property alias model: bindModel
    readonly property KelmarStrings texts: bindModel.texts

    KelmarBindModel {
        id: bindModel
        screen: root.screen
        onServiceTaps: root.openConnectionSettings()
    }

    Sheets {
        id: sheets
        host: root
        screen: root.screen
    }

    function openConnectionSettings() {
        const form = bindModel.openConnectionSettings()
        if (!form)
            return
        const sheet = connectionSheet.createObject(root, { form: form, texts: root.texts, appTitle: root.screen ? root.screen.texts.appTitle() : "" })
        sheet.closed.connect(() => sheet.destroy())
        sheet.open()
    }

    Component {
        id: connectionSheet
        ConnectionSettingsSheet {}
    }

    EntryFrame {
        anchors.fill: parent
        maxWidth: bindModel.page === KelmarBindModel.SignIn ? 400 : 480
        language: bindModel.language
        appTitle: root.screen ? root.screen.texts.appTitle() : ""
        caption: root.texts.vembaCaption
        linkText: root.texts.linkOnline()
        bottomText: bindModel.page === KelmarBindModel.Place ? root.texts.bindOtherPerson()
                    : bindModel.page === KelmarBindModel.SignIn && bindModel.hasNetwork ? root.texts.notMyNetwork()
                    : ""
        bottomKey: bindModel.page === KelmarBindModel.Place ? "otherAdmin" : "notMyNetwork"
        bottomEnabled: bindModel.page === KelmarBindModel.Place ? !(bindModel.place && bindModel.place.binding)
                       : !(bindModel.signIn && bindModel.signIn.busy)
        onBrandTapped: if (bindModel.signIn) bindModel.signIn.brandTapped()
        onBottomActivated: {
            if (bindModel.page === KelmarBindModel.Place)
                bindModel.otherAdmin()
            else
                sheets.confirm(bindModel.notMineConfirmation(), () => bindModel.leaveNetwork())
        }

        Loader {
            width: parent.width
            sourceComponent: !root.screen ? null
                             : bindModel.page === KelmarBindModel.Unbound ? unboundPage
                             : bindModel.page === KelmarBindModel.Place ? (bindModel.place ? placePage : null)
                             : (bindModel.signIn ? signInPage : null)
        }
    }

    // The page loader below makes these in its own context (Qt 6.4 refuses to load a component bound
    // to this file), so their reach for this file's ids stays unqualified.
    // qmllint disable unqualified
    Component {
        id: unboundPage
        UnboundView { texts: root.texts; onBindAgain: bindModel.bindAgain() }
    }
    Component {
        id: signInPage
        SignInView { form: bindModel.signIn; model: bindModel }
    }
    Component {
        id: placePage
        PlaceView { form: bindModel.place; texts: root.texts }
    }
    // qmllint enable unqualified
}
