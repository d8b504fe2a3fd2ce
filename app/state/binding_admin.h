#pragma once

// The administrator signed in for binding, with the sign-in types the controller's binding
// operations take and give.

#include "kit/connect/bind_place.h"
#include "kit/connect/login_network.h"
#include "kit/connect/phone_steps.h"
#include "kit/connect/sign_in_replies.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class KelmarPhoneSignIn;

// The administrator signed in on this screen to bind it: where, with which token, and the branches
// they may bind to.
struct BindingAdmin
{
    // The server address the administrator signed in to.
    QString server;
    QString accessToken;
    // "/me"'s user name, or empty.
    QString displayName;
    // The network of the sign-in, if the server named one.
    std::optional<KelmarLoginNetwork> network;
    QList<KelmarBindBranch> branches;
};
