#include "kit/update/app_info.h"

#include "kit/version/version.h"

KelmarAppInfo KelmarAppInfo::load()
{
    KelmarAppInfo info;
    info.version = kdsVersion::number();
    info.build = kdsVersion::build();
    // This program downloads and installs its updates itself.
    info.source = KelmarInstallSource::unknown;
    return info;
}
