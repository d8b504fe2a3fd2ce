#pragma once

#include <QString>

// Masks what must never be written to a log or a support bundle. Two kinds of masking:
// - values the program knows to be secret (the device token, values of the protected store), added
//   with addSecret: every occurrence is replaced, wherever it appears in a line;
// - values recognised by their context: the value after a secret's name ("token", "password",
//   "code", "backupCodes", "secret", ... followed by ":" or "=", in JSON, query or plain form, a
//   list of values included), the credential after "Bearer", "Basic" or "Device" (an authorization
//   header), and phone numbers, which
//   are shortened to their first two and last two digits.
// Thread-safe: lines are masked on whichever thread writes them.
namespace LogRedactor {

// What a masked value becomes.
inline constexpr QLatin1StringView mask{"***"};

// Remembers a secret value for the rest of the run (values shorter than 4 characters are ignored:
// they would mask ordinary words).
void addSecret(const QString &value);
// Forgets every remembered value (tests).
void clearSecrets();

// The text with every secret masked and every phone number shortened.
QString redact(const QString &text);

// A phone number shortened: "+77011234567" gives "+77…67".
QString shortPhone(const QString &phone);

} // namespace LogRedactor
