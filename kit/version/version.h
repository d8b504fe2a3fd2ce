#pragma once

#include <QByteArray>
#include <QString>

// The running program's version as the build was configured (KDS_VERSION, KDS_BUILD).
namespace kdsVersion {

// "0.1.0"
QString number();
// 17
int build();
// "0.1.0+17"
QString text();
// What every request names as its client ("X-Client"): "kelmar-kds/0.1.0".
QByteArray clientName();

} // namespace kdsVersion
