#pragma once

#include <QString>

// The short form in which the connection settings show a server address: what a person would type
// for it (the completion of a typed address undone), e.g. "192.168.1.5" for
// "http://192.168.1.5:3000/api/v1". An address that does not parse is returned unchanged.
QString kelmarShortAddress(const QString &address);

// True when a host looks like one of the local network: "localhost", a name without a dot, an IPv6
// address, a .local/.lan/.home.arpa/.internal name, or a private, loopback, link-local or shared
// IPv4 address.
bool kelmarLocalLooking(const QString &host);
