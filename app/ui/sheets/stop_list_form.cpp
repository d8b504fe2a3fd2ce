/*
 * Shows and changes the stop list. A load replaces the whole list or records a failure, and the
 * rows are derived from that list and the search on each read. Toggling a stopped dish sends the
 * change directly, while a dish on sale first yields a reason form whose confirmation comes back
 * into the same change step. A successful change loads the list again instead of editing it
 * locally.
 */
#include "app/ui/sheets/stop_list_form.h"
#include "app/ui/core/shown_text.h"

#include "app/i18n/strings.h"
#include "app/state/kds_controller.h"
#include "app/ui/core/error_text.h"
#include "app/ui/core/kds_screen.h"

#include <QJSEngine>

QStringList StopReasonForm::codes()
{
    return {QStringLiteral("RAN_OUT"), QStringLiteral("EQUIPMENT"), QStringLiteral("PACKAGING"), QStringLiteral("OTHER")};
}

StopReasonForm::StopReasonForm(const QString &name, const Strings &strings, Confirm confirm, QObject *parent)
    : CauseForm(codes(), &Strings::stopCause, QStringLiteral("stopReason-"), strings, parent)
    , m_title(strings.dishStopTitle(name))
    , m_confirm(std::move(confirm))
{
}

QString StopReasonForm::caption() const
{
    return m_strings.whyStop();
}

QString StopReasonForm::confirmText() const
{
    return m_strings.putInStop();
}

bool StopReasonForm::confirm()
{
    // Without a complete reason the action is kept, so the cook can still finish the form and
    // confirm again.
    const auto r = reason();
    if (!r || !m_confirm)
        return false;
    // The action is moved out and the member cleared before the call, so a second tap, or a call
    // back into this form from the action, finds nothing to run. The explicit null is needed
    // because a moved-from std::function has an unspecified state. True means the reason was
    // handed over, not that the stop succeeded.
    Confirm confirm = std::move(m_confirm);
    m_confirm = nullptr;
    confirm(*r);
    return true;
}

namespace {

// Awaits the list and passes on either the list or the exception, never both. The parameters are
// taken by value so that they live in the coroutine across the wait, and the form is checked
// afterwards because it may have been deleted meanwhile. The callback runs outside the try, so an
// error thrown by it is not mistaken for a failed load.
QCoro::Task<void> loadInto(QPointer<StopListForm> form, QCoro::Task<StopList> action,
                           std::function<void(std::optional<StopList>, std::exception_ptr)> done)
{
    std::optional<StopList> list;
    std::exception_ptr failure;
    try {
        StopList fresh = co_await std::move(action);
        list = std::move(fresh);
    } catch (...) {
        failure = std::current_exception();
    }
    if (form)
        done(std::move(list), failure);
}

} // namespace

StopListForm::StopListForm(KdsScreen &screen, QObject *parent)
    : QObject(parent)
    , m_screen(&screen)
{
}

QList<StopItem> StopListForm::shownItems(const QList<StopItem> &items, const QString &search)
{
    // The term is trimmed and lower-cased once, so " SOUP " finds the name "Tomato soup" as well
    // as the category "Soups".
    const QString term = search.trimmed().toLower();
    QList<StopItem> stopped;
    QList<StopItem> onSale;
    for (const StopItem &item : items) {
        if (!term.isEmpty() && !item.name.toLower().contains(term) && !item.category.toLower().contains(term))
            continue;
        (item.stopped ? stopped : onSale).append(item);
    }
    // Both parts keep the order of the input: A on sale, B stopped, C on sale, D stopped comes out
    // as B, D, A, C.
    return stopped + onSale;
}

QString StopListForm::note() const
{
    if (!m_screen)
        return {};
    const Strings &s = m_screen->strings();
    // Until a list has arrived the right to manage is unknown, and the ordinary hint is shown; the
    // read-only note needs a list that denies it.
    return !m_list || m_list->canManage ? s.stopListHint() : s.stopListReadOnly();
}

QString StopListForm::loadError() const
{
    // A failed reload leaves the earlier list in place, so its error is not reported here and the
    // rows stay visible.
    if (m_list || !m_error || !m_screen)
        return {};
    return errorText(m_error, m_screen->strings());
}

void StopListForm::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    // The search filters the list already loaded; no request is sent.
    m_search = search;
    emit changed();
}

QVariantList StopListForm::rows() const
{
    QVariantList list;
    if (!m_list || !m_screen)
        return list;
    const Strings &s = m_screen->strings();
    for (const StopItem &item : shownItems(m_list->items, m_search)) {
        // The second line is the category, followed by the reason only for a stopped dish that has
        // one, as in "Soups · no beans".
        QString line = shownText(item.category);
        if (item.stopped && item.reason && !item.reason->isEmpty())
            line += QStringLiteral(" · ") + shownText(*item.reason);
        list.append(QVariantMap{{QStringLiteral("key"), QStringLiteral("stop-") + item.productVariantId},
                                {QStringLiteral("toggleKey"), QStringLiteral("toggle-") + item.productVariantId},
                                {QStringLiteral("id"), item.productVariantId},
                                {QStringLiteral("name"), shownText(item.name)},
                                {QStringLiteral("line"), line},
                                {QStringLiteral("stopped"), item.stopped},
                                {QStringLiteral("tag"), item.stopped ? s.inStop() : s.onSale()},
                                {QStringLiteral("tagKind"), item.stopped ? QStringLiteral("problem") : QStringLiteral("success")},
                                {QStringLiteral("buttonText"), item.stopped ? s.undoLast() : s.putInStop()},
                                {QStringLiteral("buttonIcon"), item.stopped ? QStringLiteral("replay") : QStringLiteral("block")}});
    }
    return list;
}

void StopListForm::load()
{
    if (!m_screen)
        return;
    QPointer<StopListForm> self = this;
    loadInto(self, m_screen->controller().stopList(),
             [self](std::optional<StopList> list, std::exception_ptr failure) {
                 if (self)
                     self->loaded(std::move(list), failure);
             });
}

void StopListForm::loaded(std::optional<StopList> list, std::exception_ptr failure)
{
    // Failed loads count too, so the number tells that an answer came, not that the list is new.
    ++m_loads;
    if (list) {
        m_list = std::move(list);
        m_error = nullptr;
    } else {
        m_error = failure;
    }
    if (m_open)
        emit changed();
}

StopReasonForm *StopListForm::toggle(const QString &variantId)
{
    if (!m_screen || !m_list || !m_list->canManage)
        return nullptr;
    for (const StopItem &item : m_list->items) {
        if (item.productVariantId != variantId)
            continue;
        if (item.stopped) {
            change(item, std::nullopt);
            return nullptr;
        }
        QPointer<StopListForm> self = this;
        // The item is captured by value because a reload may replace the list while the reason
        // sheet is open, and a reference into it would dangle.
        auto *form = new StopReasonForm(shownText(item.name), m_screen->strings(), [self, item](const QString &reason) {
            if (self && self->m_open)
                self->change(item, reason);
        });
        QJSEngine::setObjectOwnership(form, QJSEngine::JavaScriptOwnership);
        return form;
    }
    return nullptr;
}

// The new state is the opposite of the item's: a stopped one is sent with no reason and false, one
// on sale with its reason and true. In the success callback the copy still holds the state before
// the change, so stopped there means the dish is back on sale.
void StopListForm::change(StopItem item, std::optional<QString> reason)
{
    QPointer<StopListForm> self = this;
    KdsScreen *screen = m_screen;
    screen->run(this, screen->controller().setStop(item.productVariantId, reason, !item.stopped),
                [self, item] {
                    if (!self || !self->m_open || !self->m_screen)
                        return;
                    const Strings &s = self->m_screen->strings();
                    self->m_screen->showNotice(item.stopped ? s.dishBack(shownText(item.name)) : s.dishStopped(shownText(item.name)));
                    self->load();
                });
}
