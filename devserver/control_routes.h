#pragma once

#include "devserver/api_exchange.h"

namespace devserver {

class DevServer;
class HttpFront;

// The "/_control/..." endpoint: the test-support API for a server running as its own process (faults, seeding,
// the applied-event log, the request record). The listener accepts it only from loopback. The body and answer are
// JSON; "target": "edge" addresses the branch edge listener instead of the one asked.
ApiReply controlReply(DevServer &server, HttpFront &front, const ApiRequest &request);

} // namespace devserver
