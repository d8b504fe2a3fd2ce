#pragma once

#include <QString>

// A new time-ordered identifier (UUID version 7, RFC 9562): 48 bits of the system clock in
// milliseconds, then random bits from the platform's cryptographically secure generator, written
// as 8-4-4-4-12 lower-case hex digits. Used for idempotency keys and client event ids.
QString uuidV7();

// The same for a given time in milliseconds since the Unix epoch.
QString uuidV7(qint64 unixMilliseconds);
