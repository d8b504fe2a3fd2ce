import QtQml
import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Update
import Kds.Ui.Station
import Kds.Ui.Assembly
import Kds.Ui.Board
import Kds.Ui.Bind
import Kds.Ui.Shell
import Kelmar.Connect

// The root of everything shown: the window, the page of the screen the controller's state calls
// for, and the snack bar through which actions report failures.
KelmarWindow {
    id: window
    required property KdsScreen screen

    visible: false
    x: 10
    y: 10
    width: 1280
    height: 720
    minimumWidth: 480
    minimumHeight: 600
    title: screen.texts.appTitle()
    color: KdsTheme.page

    Binding {
        target: KelmarStyle
        property: "textScale"
        value: KdsLayout.textScale(window.width, window.height)
    }

    // A column: the test-server bar, the update bar, then the page in the rest. A bar takes its
    // room whenever it shows, so the page moves down under it and nothing is laid over a screen.
    TestServerBar {
        id: testServerBar
        width: parent.width
        shown: window.screen.testServer
        text: window.screen.texts.common.testServer()
    }

    UpdateBar {
        id: updateBar
        anchors.top: testServerBar.bottom
        width: parent.width
        view: window.screen.updateView
    }

    Loader {
        id: page
        objectName: "page"
        anchors.top: updateBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        focus: true
        enabled: !window.screen.updateView.covered
        Accessible.ignored: window.screen.updateView.covered
        sourceComponent: {
            switch (window.screen.screen) {
            case KdsScreen.Launch: return launchPage
            case KdsScreen.Bind: return bindPage
            case KdsScreen.Offline: return offlinePage
            case KdsScreen.Station: return stationPage
            case KdsScreen.Assembly: return assemblyPage
            default: return boardPage
            }
        }
    }

    SnackBar {
        screen: window.screen
    }

    UpdateCover {
        z: 2
        anchors.fill: parent
        view: window.screen.updateView
    }

    // A change of light or dark mode fades from the window's picture before it, over 200 ms.
    Image {
        id: fade
        objectName: "themeFade"
        parent: Overlay.overlay
        anchors.fill: parent
        z: 10000
        cache: false
        smooth: true
        opacity: 0
        visible: opacity > 0
        source: KdsTheme.fadeSource
        NumberAnimation {
            id: fading
            target: fade
            property: "opacity"
            from: 1
            to: 0
            duration: KelmarStyle.motion(200)
            easing.type: Easing.InOutQuad
        }
        Connections {
            target: KdsTheme
            function onFadeStarted() { fading.restart() }
        }
    }

    // The pages are made by the page loader, which Qt 6.4 does not let make a component bound to
    // this file (pragma ComponentBehavior: Bound), so their reach for the window stays unqualified.
    // qmllint disable unqualified
    Component {
        id: launchPage
        LaunchView { screen: window.screen }
    }
    Component {
        id: bindPage
        BindScreen { screen: window.screen }
    }
    Component {
        id: offlinePage
        OfflineScreen { screen: window.screen }
    }
    Component {
        id: stationPage
        StationScreen { screen: window.screen }
    }
    Component {
        id: assemblyPage
        AssemblyScreen { screen: window.screen }
    }
    Component {
        id: boardPage
        BoardScreen { screen: window.screen }
    }
    // qmllint enable unqualified
}
