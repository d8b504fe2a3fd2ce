#pragma once

#include "kit/connect/sign_in_replies.h"

#include <exception>

class Strings;

// What the sign-in screen shows for a failure of the administrator's sign-in: no right to bind,
// no connection (with a retry), an expired second-factor step (back to the first step), a wrong
// password, a locked account or a refused field (at the step's main field), else the error's text.
KelmarSignInFailed kelmarBindFailure(const std::exception_ptr &error, const Strings &strings);
