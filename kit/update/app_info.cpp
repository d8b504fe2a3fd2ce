#include "kit/update/app_info.h"

KelmarAppInfo KelmarAppInfo::load()
{
    KelmarAppInfo info;
    info.version = QStringLiteral("0.1.0");
    info.build = 17;
    // This program downloads and installs its updates itself.
    info.source = KelmarInstallSource::unknown;
    return info;
}
