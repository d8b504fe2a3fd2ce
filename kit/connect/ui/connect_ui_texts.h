#pragma once

#include <QVariantMap>

class KelmarStrings;

// The fixed labels of the entry screens in one language, by name, as the views read them
// (`texts.signIn`). Texts with parameters come from the screens' models.
QVariantMap kelmarConnectTexts(const KelmarStrings &strings);
