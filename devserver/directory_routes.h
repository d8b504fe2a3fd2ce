#pragma once

#include "devserver/api_exchange.h"

#include <optional>

namespace devserver {

class Directory;

// The maker's directory service below the base path: "/directory/networks/" + code (which server serves a
// network code) and "/directory/sign-in" (which servers know a phone number).
class DirectoryRoutes {
public:
    explicit DirectoryRoutes(Directory &directory);

    // None when the path is not a directory path.
    std::optional<ApiReply> handle(const ApiRequest &request);

private:
    Directory &directory_;
};

} // namespace devserver
