#include "app/ui/sheets/top_bar_model.h"

#include "kit/connect/network_join.h"
#include "kit/i18n/kelmar_strings.h"
#include "app/i18n/strings.h"
#include "app/kitchen/clock.h"
#include "app/kitchen/codes.h"
#include "app/state/kds_controller.h"
#include "app/ui/core/kds_format.h"
#include "app/ui/core/kds_screen.h"
#include "app/ui/sheets/remake_form.h"
#include "app/ui/core/shown_text.h"
#include "app/ui/sheets/stop_list_form.h"
#include "app/ui/sheets/voice_form.h"
#include "app/i18n/strings.h"
#include "kit/i18n/kelmar_language.h"

#include <QJSEngine>

namespace {

constexpr qint64 staleMsecs = 30'000;

int clampedDelay(qint64 msecs)
{
    return int(std::clamp<qint64>(msecs, 0, 24LL * 3600 * 1000));
}

} // namespace

TopBarModel::TopBarModel(QObject *parent)
    : QObject(parent)
{
    m_clock.setInterval(15'000);
    connect(&m_clock, &QTimer::timeout, this, &TopBarModel::updateClock);
    m_undoTimer.setSingleShot(true);
    connect(&m_undoTimer, &QTimer::timeout, this, &TopBarModel::undoChanged);
    m_staleTimer.setSingleShot(true);
    connect(&m_staleTimer, &QTimer::timeout, this, &TopBarModel::follow);
}

TopBarModel::~TopBarModel() = default;

void TopBarModel::componentComplete()
{
    m_complete = true;
    start();
}

void TopBarModel::setScreen(KdsScreen *screen)
{
    if (screen == m_screen)
        return;
    disconnect(m_controllerConnection);
    disconnect(m_languageConnection);
    m_screen = screen;
    emit screenChanged();
    start();
}

void TopBarModel::start()
{
    if (!m_screen || !m_complete)
        return;
    m_controllerConnection = connect(m_screen, &KdsScreen::changed, this, &TopBarModel::follow);
    m_languageConnection = connect(m_screen, &KdsScreen::languageChanged, this, &TopBarModel::follow);
    updateClock();
    m_clock.start();
    follow();
}

void TopBarModel::follow()
{
    if (!m_screen)
        return;
    const KdsController &c = m_screen->controller();
    const QDateTime now = kdsNow();
    // The undo button turns itself off when the window closes.
    m_undoTimer.stop();
    if (const auto until = c.undoUntil(); until && *until > now)
        m_undoTimer.start(clampedDelay(now.msecsTo(*until) + 1));
    // The badge turns stale by itself 30 seconds after the last good refresh.
    m_staleTimer.stop();
    if (!c.live() && c.updatedAt()) {
        const qint64 left = now.msecsTo(c.updatedAt()->addMSecs(staleMsecs)) + 1;
        if (left > 0)
            m_staleTimer.start(clampedDelay(left));
    }
    emit changed();
    emit undoChanged();
}

void TopBarModel::updateClock()
{
    const QString text = hhmm(kdsNow());
    if (text == m_clockText)
        return;
    m_clockText = text;
    emit clockChanged();
}

QString TopBarModel::title() const
{
    if (!m_screen || !m_screen->controller().device())
        return {};
    const Strings &s = m_screen->strings();
    return m_screen->controller().device()->title(s.assemblyTitle(), s.boardTitle());
}

bool TopBarModel::stale() const
{
    if (!m_screen)
        return false;
    const KdsController &c = m_screen->controller();
    return !c.live() && c.updatedAt() && c.updatedAt()->msecsTo(kdsNow()) > staleMsecs;
}

QString TopBarModel::connectionText() const
{
    if (!m_screen)
        return {};
    const KdsController &c = m_screen->controller();
    const Strings &s = m_screen->strings();
    if (c.online())
        return stale() ? s.dataFrom(hhmm(*c.updatedAt())) : QString();
    QString text = s.noInternet();
    if (!c.pending().isEmpty())
        text += QStringLiteral(" · ") + s.waitingToSend(c.pending().size());
    return text;
}

bool TopBarModel::online() const
{
    return !m_screen || m_screen->controller().online();
}

bool TopBarModel::undoEnabled() const
{
    if (!m_screen)
        return false;
    const auto until = m_screen->controller().undoUntil();
    return until && *until > kdsNow();
}

bool TopBarModel::staffStale() const
{
    return m_screen && m_screen->controller().staffUnknown();
}

QString TopBarModel::staffStaleText() const
{
    return m_screen ? m_screen->strings().staffStale() : QString();
}

QString TopBarModel::nobodyText() const
{
    if (!m_screen)
        return {};
    const KdsController &c = m_screen->controller();
    if (!c.staff().isEmpty() || c.staffUnknown())
        return {};
    const Strings &s = m_screen->strings();
    return s.nobodyOnLine() + QStringLiteral(". ") + s.joinLineHint();
}

QString TopBarModel::staffLabel() const
{
    if (!m_screen)
        return {};
    const Strings &s = m_screen->strings();
    return m_screen->controller().staff().size() < 4 ? s.onLine() : s.team();
}

QVariantList TopBarModel::staff() const
{
    QVariantList list;
    if (!m_screen)
        return list;
    for (const Staff &person : m_screen->controller().staff())
        list.append(QVariantMap{{QStringLiteral("userId"), person.userId},
                                {QStringLiteral("key"), QStringLiteral("staff-") + person.userId},
                                {QStringLiteral("shortName"), shownText(person.shortName())},
                                {QStringLiteral("name"), shownText(person.name)}});
    return list;
}

QString TopBarModel::leaveText() const
{
    return m_screen ? m_screen->strings().leaveLine() : QString();
}

bool TopBarModel::hasDevice() const
{
    return m_screen && m_screen->controller().device().has_value();
}

QString TopBarModel::deviceName() const
{
    return hasDevice() ? m_screen->controller().device()->name : QString();
}

QVariantList TopBarModel::readyTasks() const
{
    QVariantList list;
    if (!hasDevice() || m_screen->controller().device()->kind != kds::deviceKind::station)
        return list;
    const Strings &s = m_screen->strings();
    for (const KitchenTask &task : m_screen->controller().queue().recentlyReady) {
        const QString label = task.readyAt ? s.readyAt(task.orderNumber, hhmm(*task.readyAt))
                                           : QStringLiteral("№ ") + QString::number(task.orderNumber);
        list.append(QVariantMap{{QStringLiteral("taskId"), task.id},
                                {QStringLiteral("key"), QStringLiteral("ready-") + task.id},
                                {QStringLiteral("label"), label}});
    }
    return list;
}

QVariantList TopBarModel::upcomingTasks() const
{
    QVariantList list;
    if (!hasDevice() || m_screen->controller().device()->kind != kds::deviceKind::station)
        return list;
    const Strings &s = m_screen->strings();
    for (const KitchenTask &task : m_screen->controller().queue().upcoming)
        list.append(QVariantMap{{QStringLiteral("taskId"), task.id},
                                {QStringLiteral("key"), QStringLiteral("upcoming-") + task.id},
                                {QStringLiteral("label"), s.upcoming(task.orderNumber, hhmm(task.plannedStartAt))}});
    return list;
}

QVariantList TopBarModel::entries() const
{
    if (!hasDevice())
        return {};
    const Strings &s = m_screen->strings();
    const auto entry = [](const char *key, const QString &text, const char *icon) {
        return QVariantMap{{QStringLiteral("key"), QLatin1String(key)},
                           {QStringLiteral("text"), text},
                           {QStringLiteral("icon"), QLatin1String(icon)}};
    };
    return {entry("menuLanguage", s.screenLanguage(), "translate"),
            entry("menuTheme", s.screenThemeTitle(), "contrast"),
            entry("menuVoice", stringsFor(m_screen->controller().language().code()).voiceTitle(), "speaker"),
            entry("menuAbout", s.common().aboutTitle(), "info"),
            entry("menuRefresh", s.refresh(), "refresh"),
            entry("unpair", s.unpair(), "linkOff"),
            entry("leaveNetwork", s.common().changeNetwork(), "swap"),
            entry("deleteAccount", s.common().deleteAccount(), "personMinus")};
}

QVariantList TopBarModel::aboutRows() const
{
    if (!hasDevice())
        return {};
    const Strings &s = m_screen->strings();
    const KdsController &c = m_screen->controller();
    const DeviceInfo &device = *c.device();
    const auto row = [](const QString &label, const QVariant &value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    QStringList names;
    for (const Staff &cook : c.staff())
        names.append(shownText(cook.name));
    return {row(s.common().aboutDevice(), device.name),
            row(s.common().aboutBranch(), device.restaurantName),
            row(s.common().aboutStation(), device.stationName ? QVariant(*device.stationName) : QVariant()),
            row(s.onLine(), names.isEmpty() ? s.nobodyOnLine() : names.join(QStringLiteral(", ")))};
}

QVariantMap TopBarModel::confirmation(const QString &kind, const QString &id) const
{
    if (!m_screen)
        return {};
    const Strings &s = m_screen->strings();
    const KdsController &c = m_screen->controller();
    const auto sheet = [](const QString &key, const QString &title, const QString &text, const QString &action,
                          bool danger) {
        return QVariantMap{{QStringLiteral("key"), key},       {QStringLiteral("title"), title},
                           {QStringLiteral("text"), text},     {QStringLiteral("action"), action},
                           {QStringLiteral("danger"), danger}};
    };
    if (kind == u"unpair")
        return m_screen->unpairConfirmation();
    if (kind == u"leaveNetwork") {
        const QString name = c.join().networkName();
        return sheet(QStringLiteral("confirmLeaveNetwork"), s.common().changeNetworkTitle(),
                     s.common().changeNetworkText(name.isEmpty() ? std::nullopt : std::optional<QString>(name)),
                     s.common().changeNetworkAction(), true);
    }
    if (kind == u"startNow") {
        for (const KitchenTask &task : c.queue().upcoming)
            if (task.id == id)
                return sheet(QStringLiteral("confirmStartNow"), s.startNowTitle(task.orderNumber),
                             s.startNowText(hhmm(task.plannedStartAt)), s.startNow(), false);
        return {};
    }
    if (kind == u"leave") {
        for (const Staff &person : c.staff())
            if (person.userId == id)
                return sheet(QStringLiteral("confirmLeave"), s.leaveLineTitle(shownText(person.name)), s.leaveLineText(),
                             s.leaveLine(), false);
        return {};
    }
    return {};
}

void TopBarModel::undo()
{
    if (m_screen)
        m_screen->run(this, m_screen->controller().undoLastTap());
}

void TopBarModel::refresh()
{
    if (m_screen)
        m_screen->run(this, m_screen->controller().refresh());
}

void TopBarModel::unpair()
{
    if (m_screen)
        m_screen->run(m_screen, m_screen->controller().unpair());
}

void TopBarModel::leaveNetwork()
{
    if (!m_screen)
        return;
    QPointer<TopBarModel> self = this;
    m_screen->run(m_screen, m_screen->controller().leaveNetwork(), [self] {
        if (self)
            emit self->leftNetwork();
    });
}

void TopBarModel::startNow(const QString &taskId)
{
    if (!m_screen)
        return;
    for (const KitchenTask &task : m_screen->controller().queue().upcoming)
        if (task.id == taskId) {
            m_screen->run(this, m_screen->controller().startNow(task.orderId));
            return;
        }
}

void TopBarModel::signOut(const QString &userId)
{
    if (!m_screen)
        return;
    for (const Staff &person : m_screen->controller().staff())
        if (person.userId == userId) {
            m_screen->run(this, m_screen->controller().signOut(person));
            return;
        }
}

RemakeForm *TopBarModel::remakeForm(const QString &taskId)
{
    if (!m_screen)
        return nullptr;
    for (const KitchenTask &task : m_screen->controller().queue().recentlyReady) {
        if (task.id != taskId)
            continue;
        QPointer<TopBarModel> self = this;
        auto *form = new RemakeForm(task.orderNumber, task.items, std::nullopt, m_screen->strings(),
                                    [self, taskId](const QString &reason) {
                                        if (!self || !self->m_screen)
                                            return;
                                        KdsScreen *screen = self->m_screen;
                                        screen->run(self, screen->controller().act(taskId, QStringLiteral("remake"),
                                                                        QJsonObject{{QStringLiteral("reason"), reason}}));
                                    });
        QJSEngine::setObjectOwnership(form, QJSEngine::JavaScriptOwnership);
        return form;
    }
    return nullptr;
}

bool TopBarModel::showStopList() const
{
    if (!hasDevice())
        return false;
    const QString &kind = m_screen->controller().device()->kind;
    return kind == kds::deviceKind::station || kind == kds::deviceKind::assembly;
}

QString TopBarModel::stopListText() const
{
    return m_screen ? m_screen->strings().stopList() : QString();
}

StopListForm *TopBarModel::stopListForm()
{
    if (!showStopList())
        return nullptr;
    auto *form = new StopListForm(*m_screen);
    QJSEngine::setObjectOwnership(form, QJSEngine::JavaScriptOwnership);
    form->load();
    return form;
}

VoiceForm *TopBarModel::voiceForm()
{
    if (!hasDevice())
        return nullptr;
    auto *form = new VoiceForm(*m_screen);
    QJSEngine::setObjectOwnership(form, QJSEngine::JavaScriptOwnership);
    return form;
}
