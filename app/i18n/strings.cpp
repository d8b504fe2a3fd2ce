#include "app/i18n/strings.h"

#include "app/i18n/kk_strings.h"

// The instances are not const: QML holds them through non-const pointers (qmlTable).
const Strings &Strings::instance()
{
    static Strings table;
    return table;
}

const KkStrings &KkStrings::instance()
{
    static KkStrings table;
    return table;
}

const Strings &stringsFor(const QString &code)
{
    return code == u"kk" ? static_cast<const Strings &>(KkStrings::instance()) : Strings::instance();
}

const KelmarStrings &Strings::common() const
{
    return kelmarStringsFor(code());
}
