/*
 * Sorts a failed administrator sign-in by exception type into a message and the flags that tell
 * the form where to go on.
 */
#include "app/ui/bind/bind_failure.h"

#include "kit/i18n/kelmar_strings.h"
#include "app/i18n/strings.h"
#include "kit/net/api_exception.h"
#include "kit/net/offline_exception.h"
#include "app/state/controller_errors.h"
#include "app/ui/core/error_text.h"

KelmarSignInFailed kelmarBindFailure(const std::exception_ptr &error, const Strings &strings)
{
    KelmarSignInFailed failed;
    try {
        // Rethrown to reach its type, so the pointer must not be null.
        std::rethrow_exception(error);
    } catch (const BindNotAllowed &) {
        failed.message = strings.common().bindNoRight();
    } catch (const OfflineException &) {
        failed.message = strings.common().cannotReachVemba();
        failed.canRetry = true;
    } catch (const ApiException &e) {
        failed.message = errorText(error, strings);
        // Tested before the status: an expired challenge that comes with a 401 restarts the
        // sign-in instead of returning to the password.
        if (e.rule() == u"SECOND_FACTOR_CHALLENGE_EXPIRED")
            failed.restart = true;
        else if (e.status() == 401 || e.rule() == u"ACCOUNT_LOCKED" || e.code() == u"VALIDATION_FAILED")
            failed.atPassword = true;
    } catch (...) {
        failed.message = errorText(error, strings);
    }
    return failed;
}
