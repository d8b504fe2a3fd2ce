#pragma once

#include "kit/connect/network_connect_error.h"

#include <QString>

#include <optional>

// The text of a joining problem in the language with this code: Kazakh for exactly "kk", Russian for
// any other code. `message` (the directory's own words) replaces the text of tooManyTries; the
// network's name goes into the text of networkUnavailable (empty when none).
QString networkConnectText(NetworkConnectProblem problem, const QString &language,
                           const std::optional<QString> &networkName = std::nullopt,
                           const std::optional<QString> &message = std::nullopt);
