/*
 * Builds the menu's texts and lists afresh at each call from the screen's controller and strings,
 * and gives empty results while there is no screen. The actions take an id, look it up in the
 * controller's current lists and hand the work to the screen's run(). confirmation() only
 * describes the sheet to show: unpair(), leaveNetwork(), startNow() and signOut() act as soon as
 * they are called, so asking first is up to the caller.
 */
#include "app/ui/sheets/screen_menu_model.h"

#include "app/i18n/strings.h"
#include "app/kitchen/codes.h"
#include "app/state/kds_controller.h"
#include "app/ui/core/kds_format.h"
#include "app/ui/core/shown_text.h"
#include "kit/connect/network_join.h"
#include "kit/i18n/kelmar_language.h"
#include "kit/i18n/kelmar_strings.h"

ScreenMenuModel::ScreenMenuModel(QObject *parent)
    : ScreenFollower(ScreenFollower::Language::Followed, parent)
{
}

ScreenMenuModel::~ScreenMenuModel() = default;

bool ScreenMenuModel::staffStale() const
{
    return screen() && screen()->controller().staffUnknown();
}

QString ScreenMenuModel::staffStaleText() const
{
    return screen() ? screen()->strings().staffStale() : QString();
}

// Empty when someone is on the line, and also when the staff is unknown, because an empty list
// then does not show that nobody is there.
QString ScreenMenuModel::nobodyText() const
{
    if (!screen())
        return {};
    const KdsController &c = screen()->controller();
    if (!c.staff().isEmpty() || c.staffUnknown())
        return {};
    const Strings &s = screen()->strings();
    return s.nobodyOnLine() + QStringLiteral(". ") + s.joinLineHint();
}

QString ScreenMenuModel::staffLabel() const
{
    if (!screen())
        return {};
    const Strings &s = screen()->strings();
    // Up to three people, or none, come under the "on line" label; from four on it is the team
    // label.
    return screen()->controller().staff().size() < 4 ? s.onLine() : s.team();
}

QVariantList ScreenMenuModel::staff() const
{
    QVariantList list;
    if (!screen())
        return list;
    // The key is built from the user's id, so two people with the same name still have different
    // keys.
    for (const Staff &person : screen()->controller().staff())
        list.append(QVariantMap{{QStringLiteral("userId"), person.userId},
                                {QStringLiteral("key"), QStringLiteral("staff-") + person.userId},
                                {QStringLiteral("shortName"), shownText(person.shortName())},
                                {QStringLiteral("name"), shownText(person.name)}});
    return list;
}

QString ScreenMenuModel::leaveText() const
{
    return screen() ? screen()->strings().leaveLine() : QString();
}

// True only with a screen set, so the methods that test this first can use screen() without a
// check of their own.
bool ScreenMenuModel::hasDevice() const
{
    return screen() && screen()->controller().device().has_value();
}

QString ScreenMenuModel::deviceName() const
{
    return hasDevice() ? screen()->controller().device()->name : QString();
}

QVariantList ScreenMenuModel::readyTasks() const
{
    QVariantList list;
    // Only a station has this list; on any other kind of device it stays empty.
    if (!hasDevice() || screen()->controller().device()->kind != kds::deviceKind::station)
        return list;
    const Strings &s = screen()->strings();
    for (const KitchenTask &task : screen()->controller().queue().recentlyReady) {
        // A task without a ready time is labelled by its order number alone, such as "№ 12".
        const QString label = task.readyAt ? s.readyAt(task.orderNumber, hhmm(*task.readyAt))
                                           : QStringLiteral("№ ") + QString::number(task.orderNumber);
        list.append(QVariantMap{{QStringLiteral("taskId"), task.id},
                                {QStringLiteral("key"), QStringLiteral("ready-") + task.id},
                                {QStringLiteral("label"), label}});
    }
    return list;
}

QVariantList ScreenMenuModel::upcomingTasks() const
{
    QVariantList list;
    // As with the ready tasks, a device that is not a station gets an empty list.
    if (!hasDevice() || screen()->controller().device()->kind != kds::deviceKind::station)
        return list;
    const Strings &s = screen()->strings();
    for (const KitchenTask &task : screen()->controller().queue().upcoming)
        list.append(QVariantMap{{QStringLiteral("taskId"), task.id},
                                {QStringLiteral("key"), QStringLiteral("upcoming-") + task.id},
                                {QStringLiteral("label"), s.upcoming(task.orderNumber, hhmm(task.plannedStartAt))}});
    return list;
}

// The order of this list is the order of the entries. The keys are fixed names, independent of the
// language, while the texts follow it.
QVariantList ScreenMenuModel::entries() const
{
    if (!hasDevice())
        return {};
    const Strings &s = screen()->strings();
    const auto entry = [](const char *key, const QString &text, const char *icon) {
        return QVariantMap{{QStringLiteral("key"), QLatin1String(key)},
                           {QStringLiteral("text"), text},
                           {QStringLiteral("icon"), QLatin1String(icon)}};
    };
    // The voice title comes from the table stringsFor() gives for the controller's language code,
    // not from the screen's own strings as the other texts do.
    return {entry("menuLanguage", s.screenLanguage(), "translate"),
            entry("menuTheme", s.screenThemeTitle(), "contrast"),
            entry("menuVoice", stringsFor(screen()->controller().language().code()).voiceTitle(), "speaker"),
            entry("menuAbout", s.common().aboutTitle(), "info"),
            entry("menuRefresh", s.refresh(), "refresh"),
            entry("unpair", s.unpair(), "linkOff"),
            entry("leaveNetwork", s.common().changeNetwork(), "swap"),
            entry("deleteAccount", s.common().deleteAccount(), "personMinus")};
}

// Gives four rows whenever there is a device: a missing station name leaves an empty value and an
// empty staff list is put into words, so no row drops out.
QVariantList ScreenMenuModel::aboutRows() const
{
    if (!hasDevice())
        return {};
    const Strings &s = screen()->strings();
    const KdsController &c = screen()->controller();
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

// Returns the texts of the sheet for an action, or an empty map when there is nothing to confirm:
// an unknown kind, or an id no longer in its list. The id matters only for "startNow", where it is
// a task's, and "leave", where it is a user's.
QVariantMap ScreenMenuModel::confirmation(const QString &kind, const QString &id) const
{
    if (!screen())
        return {};
    const Strings &s = screen()->strings();
    const KdsController &c = screen()->controller();
    const auto sheet = [](const QString &key, const QString &title, const QString &text, const QString &action,
                          bool danger) {
        return QVariantMap{{QStringLiteral("key"), key},       {QStringLiteral("title"), title},
                           {QStringLiteral("text"), text},     {QStringLiteral("action"), action},
                           {QStringLiteral("danger"), danger}};
    };
    // The screen words this sheet itself, so its map is passed through unchanged.
    if (kind == u"unpair")
        return screen()->unpairConfirmation();
    if (kind == u"leaveNetwork") {
        const QString name = c.join().networkName();
        // An unknown network name is passed as no value rather than as an empty string. This sheet
        // is marked as dangerous, unlike the two below.
        return sheet(QStringLiteral("confirmLeaveNetwork"), s.common().changeNetworkTitle(),
                     s.common().changeNetworkText(name.isEmpty() ? std::nullopt : std::optional<QString>(name)),
                     s.common().changeNetworkAction(), true);
    }
    if (kind == u"startNow") {
        // The queue is searched at the time of asking, so a task that has left the upcoming list
        // gives no sheet.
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

void ScreenMenuModel::refresh()
{
    if (screen())
        screen()->run(screen(), screen()->controller().refresh());
}

void ScreenMenuModel::unpair()
{
    if (screen())
        screen()->run(screen(), screen()->controller().unpair());
}

void ScreenMenuModel::leaveNetwork()
{
    if (!screen())
        return;
    // The callback may run after the model is destroyed, so it holds a QPointer and emits
    // leftNetwork() only while the model exists.
    QPointer<ScreenMenuModel> self = this;
    screen()->run(screen(), screen()->controller().leaveNetwork(), [self] {
        if (self)
            emit self->leftNetwork();
    });
}

void ScreenMenuModel::startNow(const QString &taskId)
{
    if (!screen())
        return;
    // The task is looked up again because the queue may have changed since the sheet was shown; an
    // id no longer there does nothing.
    for (const KitchenTask &task : screen()->controller().queue().upcoming)
        if (task.id == taskId) {
            // The id given is a task's, but the controller is asked to start by the id of the
            // order it belongs to.
            screen()->run(screen(), screen()->controller().startNow(task.orderId));
            return;
        }
}

void ScreenMenuModel::signOut(const QString &userId)
{
    if (!screen())
        return;
    // The controller wants the whole Staff entry, so the id is matched against the current staff;
    // someone already gone is passed over.
    for (const Staff &person : screen()->controller().staff())
        if (person.userId == userId) {
            screen()->run(screen(), screen()->controller().signOut(person));
            return;
        }
}

bool ScreenMenuModel::showStopList() const
{
    return screen() && stopListShown(screen()->controller());
}

// Static and given the controller, so the rule can be asked without a menu model; showStopList()
// applies it to the model's own screen. Without a device the answer is no.
bool ScreenMenuModel::stopListShown(const KdsController &controller)
{
    if (!controller.device())
        return false;
    const QString &kind = controller.device()->kind;
    return kind == kds::deviceKind::station || kind == kds::deviceKind::assembly;
}

QString ScreenMenuModel::stopListText() const
{
    return screen() ? screen()->strings().stopList() : QString();
}
