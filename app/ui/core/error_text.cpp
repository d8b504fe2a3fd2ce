/*
 * Turns a captured exception into screen text by rethrowing it and letting the catch clauses pick
 * the wording.
 */
#include "app/ui/core/error_text.h"

#include "app/i18n/strings.h"
#include "kit/net/api_exception.h"
#include "kit/net/offline_exception.h"
#include "app/net/server_address.h"
#include "app/state/controller_errors.h"

QString errorText(const std::exception_ptr &error, const Strings &strings)
{
    try {
        // The pointer must hold an exception: rethrowing a null one is undefined. Clauses are
        // tried from the top, so a derived type has to stand before its base.
        std::rethrow_exception(error);
    } catch (const TapsNotSent &e) {
        return e.unbound() ? strings.tapsNotSentUnpaired() : strings.tapsNotSent();
    } catch (const ServerAddressError &e) {
        return e.userMessage(strings);
    } catch (const SecureStoreUnavailable &) {
        return strings.secureStore();
    } catch (const OfflineException &) {
        return strings.noServer();
    } catch (const ApiException &e) {
        return e.userMessage(strings.common());
    } catch (...) {
        return strings.unknownError();
    }
}
