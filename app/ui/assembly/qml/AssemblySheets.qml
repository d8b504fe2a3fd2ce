pragma ComponentBehavior: Bound

import QtQuick
import Kds.Ui.Sheets
import Kds.Ui.Assembly

// The assembly point's sheets: the shared ones and the order's menu with its override.
Sheets {
    id: sheetsObject
    property Component assemblyMenuSheet: Component {
        AssemblyMenuSheet { sheets: sheetsObject; texts: sheetsObject.screen.texts }
    }
    property Component overrideSheet: Component { OverrideSheet { texts: sheetsObject.screen.texts } }
}
