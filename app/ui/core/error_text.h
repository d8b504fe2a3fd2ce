#pragma once

#include <QString>

#include <exception>

class Strings;

// The one mapping from a failure to the text a screen shows: taps not sent, a bad server address,
// the protected store, no connection, the server's own message; anything else the general text.
QString errorText(const std::exception_ptr &error, const Strings &strings);
