#pragma once

#include <QString>

#include <optional>

// Rules for the texts of joining: network codes and acceptable server addresses.

// The canonical six-character code for what a person typed (case, spaces, hyphens and look-alike
// Cyrillic capitals forgiven), or none when it cannot be a network code.
std::optional<QString> normalizeNetworkCode(const QString &text);

// True when the text is an address a network's server may have: any https address with a host, or
// http to localhost, 127.0.0.1 or 10.0.2.2 (the emulator's view of its host).
bool isKelmarServerUrl(const QString &text);

// True when the text is an https address with a host.
bool isHttpsUrl(const QString &text);

// The text without its trailing slashes.
QString withoutTrailingSlashes(QString text);
