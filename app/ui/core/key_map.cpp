/*
 * Turns a settings text into a table from names to key combinations, and looks pressed keys up in
 * it. parse() starts from the default table, empties each name the text gives, then has bind()
 * refill them one at a time; meaning() later searches the result. Both rest on one rule: two names
 * may hold the same key only if no screen uses both their actions. The names in the table are ones
 * meaningOf() knows, so its result is dereferenced there without a check.
 */
#include "app/ui/core/key_map.h"

#include <QKeySequence>

namespace {

// Other modifiers are dropped both when a key is read and when it is pressed. Qt marks keypad keys
// with a modifier of its own, so without this a keypad 5 would not match a plain 5.
constexpr Qt::KeyboardModifiers relevant = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

QKeyCombination normalised(QKeyCombination key)
{
    return QKeyCombination(key.keyboardModifiers() & relevant, key.key());
}

QList<QKeyCombination> keysOfText(const QString &text, bool *ok)
{
    // Empty text gives an empty list with ok still true, which is how "name=" takes a name's keys
    // away.
    QList<QKeyCombination> keys;
    *ok = true;
    for (const QString &part : text.split(u'|', Qt::SkipEmptyParts)) {
        const QString written = part.trimmed();
        if (written.isEmpty())
            continue;
        const QKeySequence sequence = QKeySequence::fromString(written, QKeySequence::PortableText);
        // Exactly one key press is accepted: "Ctrl+K, Ctrl+C" reads as a sequence of two and
        // fails.
        if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown || sequence[0].key() == 0) {
            *ok = false;
            // One unreadable alternative discards the whole list, the good ones beside it
            // included.
            return {};
        }
        keys.append(normalised(sequence[0]));
    }
    return keys;
}

} // namespace

QStringList KdsKeyMap::names()
{
    QStringList list{QStringLiteral("previous"), QStringLiteral("next"), QStringLiteral("bump"), QStringLiteral("tick"),
                     QStringLiteral("undo"), QStringLiteral("menu"), QStringLiteral("mode"), QStringLiteral("ready"),
                     QStringLiteral("pageBack"), QStringLiteral("pageForward")};
    for (int place = 1; place <= 9; ++place)
        list.append(QStringLiteral("place%1").arg(place));
    return list;
}

std::optional<KdsKeyMeaning> KdsKeyMap::meaningOf(const QString &name)
{
    using enum KdsKeyAction;
    static const QHash<QString, KdsKeyAction> actions{
        {QStringLiteral("previous"), Previous}, {QStringLiteral("next"), Next},         {QStringLiteral("bump"), Bump},
        {QStringLiteral("tick"), Tick},         {QStringLiteral("undo"), Undo},         {QStringLiteral("menu"), Menu},
        {QStringLiteral("mode"), Mode},         {QStringLiteral("ready"), Ready},       {QStringLiteral("pageBack"), PageBack},
        {QStringLiteral("pageForward"), PageForward}};
    if (const auto found = actions.constFind(name); found != actions.cend())
        return KdsKeyMeaning{*found, 0};
    // "place7" gives place 7; "place10" has seven characters and is refused, as is "place0".
    if (name.size() == 6 && name.startsWith(QLatin1String("place")) && name.at(5) >= u'1' && name.at(5) <= u'9')
        return KdsKeyMeaning{Place, name.at(5).digitValue()};
    return std::nullopt;
}

bool KdsKeyMap::onScreen(KdsKeyAction action, Screen screen)
{
    using enum KdsKeyAction;
    switch (action) {
    case Bump:
    case Mode:
        return screen == Screen::Station;
    case Tick:
    case Ready:
        return screen == Screen::Assembly;
    case None:
        return false;
    // The remaining actions work on both screens, so their keys can clash with those of either.
    default:
        return true;
    }
}

KdsKeyMap::KdsKeyMap()
{
    const auto key = [](Qt::Key k) { return QList<QKeyCombination>{QKeyCombination(k)}; };
    m_keys = {{QStringLiteral("previous"), key(Qt::Key_F1)}, {QStringLiteral("next"), key(Qt::Key_F2)},
              {QStringLiteral("bump"), key(Qt::Key_F3)},     {QStringLiteral("tick"), key(Qt::Key_F3)},
              {QStringLiteral("undo"), key(Qt::Key_F4)},     {QStringLiteral("menu"), key(Qt::Key_F5)},
              {QStringLiteral("mode"), key(Qt::Key_F6)},     {QStringLiteral("ready"), key(Qt::Key_F6)},
              {QStringLiteral("pageBack"), key(Qt::Key_F7)}, {QStringLiteral("pageForward"), key(Qt::Key_F8)}};
    // Qt's digit keys run in sequence, so place 3 gets Key_0 + 3, which is Key_3.
    for (int place = 1; place <= 9; ++place)
        m_keys.insert(QStringLiteral("place%1").arg(place), key(Qt::Key(Qt::Key_0 + place)));
}

// Replaces the name's keys, or changes nothing and returns false at the first clash. The name must
// be one meaningOf() knows.
bool KdsKeyMap::bind(const QString &name, const QList<QKeyCombination> &keys, QStringList *errors)
{
    const KdsKeyAction action = meaningOf(name)->action;
    for (const QKeyCombination key : keys) {
        for (auto other = m_keys.cbegin(); other != m_keys.cend(); ++other) {
            if (other.key() == name || !other.value().contains(key))
                continue;
            const KdsKeyAction theirs = meaningOf(other.key())->action;
            // bump and tick can both hold F3, as they act on different screens; next=F3 is refused
            // while bump holds it, since both act at the station.
            const bool shared = (onScreen(action, Screen::Station) && onScreen(theirs, Screen::Station))
                || (onScreen(action, Screen::Assembly) && onScreen(theirs, Screen::Assembly));
            if (shared) {
                if (errors)
                    errors->append(QStringLiteral("%1: the key %2 is %3's already")
                                       .arg(name, QKeySequence(key).toString(QKeySequence::PortableText), other.key()));
                return false;
            }
        }
    }
    m_keys.insert(name, keys);
    return true;
}

KdsKeyMap KdsKeyMap::parse(const QString &text, QStringList *errors)
{
    KdsKeyMap map;
    if (text.size() > 4000) {
        if (errors)
            errors->append(QStringLiteral("longer than 4000 characters; the default is used"));
        return map;
    }
    // The entries the text names take their keys away from the default first, so that two
    // actions may trade keys.
    struct Entry
    {
        QString name;
        QList<QKeyCombination> keys;
    };
    QList<Entry> entries;
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        if (entry.isEmpty())
            continue;
        // Only the first "=" divides, so "next==" binds the "=" key.
        const qsizetype equals = entry.indexOf(u'=');
        const QString name = entry.left(equals).trimmed();
        // Without an "=", left(-1) returns the whole entry, which may be a known name, so the
        // missing sign is tested separately.
        if (equals < 0 || !meaningOf(name)) {
            if (errors)
                errors->append(QStringLiteral("%1: no such key of the map").arg(entry.left(60)));
            continue;
        }
        bool ok = false;
        const QList<QKeyCombination> keys = keysOfText(entry.mid(equals + 1), &ok);
        if (!ok) {
            if (errors)
                errors->append(QStringLiteral("%1: %2 is not a key").arg(name, entry.mid(equals + 1).trimmed().left(60)));
            continue;
        }
        entries.append({name, keys});
    }
    const KdsKeyMap defaults;
    // With "previous=F2; next=F1" both names are empty before the first bind(), which then finds
    // F2 free.
    for (const Entry &entry : entries)
        map.m_keys.insert(entry.name, {});
    // Binding follows the order of the text: a later entry that clashes falls back to its default,
    // and stays without keys if that is taken as well.
    for (const Entry &entry : entries)
        if (!map.bind(entry.name, entry.keys, errors))
            map.bind(entry.name, defaults.m_keys.value(entry.name), nullptr); // its default, unless taken too
    return map;
}

KdsKeyMeaning KdsKeyMap::meaning(Screen screen, int key, Qt::KeyboardModifiers modifiers) const
{
    const QKeyCombination pressed(modifiers & relevant, Qt::Key(key));
    // The hash has no fixed order, but at most one match acts on a given screen, so the order does
    // not matter.
    for (auto entry = m_keys.cbegin(); entry != m_keys.cend(); ++entry) {
        if (!entry.value().contains(pressed))
            continue;
        const KdsKeyMeaning meant = *meaningOf(entry.key());
        if (onScreen(meant.action, screen))
            return meant;
    }
    return {};
}

QStringList KdsKeyMap::keysOf(const QString &name) const
{
    QStringList list;
    for (const QKeyCombination key : m_keys.value(name))
        list.append(QKeySequence(key).toString(QKeySequence::PortableText));
    return list;
}
