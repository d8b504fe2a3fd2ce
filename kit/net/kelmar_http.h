#pragma once

#include "kit/net/pinned_client.h"

#include <QJsonObject>

#include <QCoroTask>

#include <optional>

// The entry flow's requests (directory, joined network, phone sign-in): each one is sent through
// PinnedClient::sendOnOwnClient, on a client of its own that goes when the request ends, and
// follows no redirect, so a 3xx reply arrives as it is. Gives the reply of any status, or none when
// no whole reply arrived (no connection, a time limit ran out, a refused certificate, a body longer
// than the request allows, ...): to these callers every such failure means "no answer".
QCoro::Task<std::optional<PinnedResponse>> kelmarSendHttp(PinnedRequest request);

// The reply's body when it is a JSON object (UTF-8); none for anything else.
std::optional<QJsonObject> kelmarJsonObject(const PinnedResponse &reply);
