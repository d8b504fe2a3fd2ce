/*
 * Leads from a branch to its options and then to the pairing, with the server work done by
 * functions the caller supplies. Picking a branch clears what belonged to the former one and
 * starts a load; pairing becomes possible once a branch and an option are both set. Both
 * coroutines hold copies of what they call and check that the form still exists before touching
 * its members again.
 */
#include "kit/connect/ui/place_form.h"

#include <QPointer>

KelmarPlaceForm::KelmarPlaceForm(QList<KelmarBindBranch> branches, OptionsOf optionsOf, Bind bind,
                                 ErrorText errorText, TextsFn texts, QObject *parent)
    : QObject(parent)
    , m_branches(std::move(branches))
    , m_optionsOf(std::move(optionsOf))
    , m_bind(std::move(bind))
    , m_errorText(std::move(errorText))
    , m_texts(std::move(texts))
{
    // A single branch leaves nothing to choose, so its options start loading at once; this needs
    // the functions stored above.
    if (m_branches.size() == 1)
        pick(m_branches.first().id);
}

QVariantList KelmarPlaceForm::branches() const
{
    QVariantList list;
    for (const KelmarBindBranch &branch : m_branches) {
        list.append(QVariantMap{{QStringLiteral("id"), branch.id},
                                {QStringLiteral("name"), branch.name},
                                {QStringLiteral("key"), QStringLiteral("bindBranch-") + branch.id}});
    }
    return list;
}

QVariantList KelmarPlaceForm::options() const
{
    QVariantList list;
    // Options not yet loaded and a loaded but empty list look the same here; optionsLoaded tells
    // them apart.
    if (!m_options)
        return list;
    for (const KelmarBindOption &option : *m_options) {
        list.append(QVariantMap{{QStringLiteral("kind"), option.kind},
                                {QStringLiteral("name"), option.name},
                                {QStringLiteral("key"), QStringLiteral("bindOption-") + option.kind}});
    }
    return list;
}

void KelmarPlaceForm::pick(const QString &branchId)
{
    // The branch must stay as it is while a pairing with it runs.
    if (m_binding)
        return;
    const bool known = std::any_of(m_branches.cbegin(), m_branches.cend(),
                                   [&](const KelmarBindBranch &b) { return b.id == branchId; });
    if (!known)
        return;
    m_branchId = branchId;
    m_option.reset();
    m_options.reset();
    m_problem.reset();
    m_loading = true;
    emit changed();
    load(branchId);
}

QCoro::Task<void> KelmarPlaceForm::load(QString branchId)
{
    // Picking A takes serial 1 and then B takes 2; when A's reply arrives, 1 differs from 2 and it
    // is dropped, leaving the loading mark to B's reply.
    const quint64 serial = ++m_pickSerial;
    const QPointer<KelmarPlaceForm> self(this);
    auto optionsOf = m_optionsOf;
    std::optional<QList<KelmarBindOption>> loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await optionsOf(branchId);
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer is tested first, since reading m_pickSerial needs a living form.
    if (!self || serial != m_pickSerial)
        co_return;
    m_loading = false;
    if (failure) {
        m_problem = m_errorText(failure);
    } else {
        m_options = *loaded;
        // A sole option is chosen in advance, so pairing is possible without another click.
        if (loaded->size() == 1)
            m_option = loaded->first();
    }
    emit changed();
}

void KelmarPlaceForm::chooseOption(const QString &kind)
{
    if (m_binding || !m_options)
        return;
    // An unknown kind matches nothing and leaves the earlier choice in place.
    for (const KelmarBindOption &option : *m_options) {
        if (option.kind == kind) {
            m_option = option;
            emit changed();
            return;
        }
    }
}

void KelmarPlaceForm::bind()
{
    // Also guarantees that both optionals dereferenced below hold a value.
    if (!canBind())
        return;
    runBind(*m_branchId, *m_option);
}

QCoro::Task<void> KelmarPlaceForm::runBind(QString branchId, KelmarBindOption option)
{
    m_binding = true;
    m_problem.reset();
    emit changed();
    const QPointer<KelmarPlaceForm> self(this);
    auto bind = m_bind;
    // Copied because the catch block words the failure before it is known whether the form still
    // exists.
    auto errorText = m_errorText;
    const QString name = option.name;
    std::optional<QString> problem;
    try {
        problem = co_await bind(branchId, option, name);
    } catch (...) {
        problem = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_binding = false;
    m_problem = problem;
    emit changed();
}
