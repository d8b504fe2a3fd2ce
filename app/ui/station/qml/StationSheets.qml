pragma ComponentBehavior: Bound

import QtQuick
import Kds.Ui.Sheets
import Kds.Ui.Station

// The station's sheets: the shared ones and the card menu with its problem report.
Sheets {
    id: sheetsObject
    property Component cardMenuSheet: Component { CardMenuSheet { sheets: sheetsObject; texts: sheetsObject.screen.texts } }
    property Component problemSheet: Component { ProblemSheet { texts: sheetsObject.screen.texts } }
}
