/*
 * Plays a list of written steps against the program's own window by building key and mouse events
 * and sending them straight to it. read() turns a file into steps, run() takes them in order, and
 * step() parses one line and carries it out or hands it to a helper. Items are looked up by name
 * through find() at the moment of use, as screens come and go in between. Waits are coroutine
 * sleeps, so the event loop keeps running meanwhile; the first step that gives false ends the run
 * and the program.
 */
#include "app/entry/drive_script.h"

#include "kit/diag/diag_log.h"

#include "kit/controls/kelmar_window.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>
#include <functional>

using namespace std::chrono_literals;

namespace {

// Shown: it and every item above it visible.
bool shown(const QQuickItem *item)
{
    // An item's opacity() is its own value, not combined with its parents', so the whole chain is
    // walked. A null item would count as shown: callers check for null first.
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (!p->isVisible() || p->opacity() <= 0)
            return false;
    return true;
}

bool matches(const QString &objectName, const QString &name)
{
    // "order*" accepts "order" and "order12"; without the star the name must be equal.
    if (name.endsWith(u'*'))
        return objectName.startsWith(QStringView(name).chopped(1));
    return objectName == name;
}

// Queued: a script whose steps all end at once gets here before the program's event loop runs,
// where a plain exit would be lost.
void quitWith(int code)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

void say(const QString &text)
{
    DiagLog::info(QStringLiteral("KDS: drive ") + text);
}

} // namespace

DriveScript::DriveScript(QQuickWindow &window, QStringList steps, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_steps(std::move(steps))
{
}

std::optional<QStringList> DriveScript::read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    // One byte past the limit is asked for, so a file of exactly 65536 bytes passes and a longer
    // one is noticed without reading all of it.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        *error = QStringLiteral("the script is longer than %1 bytes").arg(maxBytes);
        return std::nullopt;
    }
    QStringList steps;
    for (const QString &line : QString::fromUtf8(bytes).split(u'\n')) {
        // Trimming also takes off the carriage return of a Windows line ending and lets a # line
        // be indented.
        const QString step = line.trimmed();
        if (!step.isEmpty() && !step.startsWith(u'#'))
            steps.append(step);
    }
    return steps;
}

// The loop keeps references into m_steps while it is suspended, so this object and the window must
// outlive the task and the list must not change meanwhile.
QCoro::Task<void> DriveScript::run()
{
    for (const QString &line : m_steps) {
        const bool done = co_await step(line);
        if (!done) {
            // What a failed typing step typed is not repeated.
            const QString shown = line.startsWith(QLatin1String("type ")) ? line.section(u' ', 0, 1) : line;
            DiagLog::info(QStringLiteral("KDS: drive failed: ") + shown);
            quitWith(3);
            co_return;
        }
    }
    say(QStringLiteral("done"));
}

// The line is taken by value because a coroutine's frame must own what it reads after a
// suspension. A known verb with the wrong number of words matches no branch and fails like an
// unknown one.
QCoro::Task<bool> DriveScript::step(QString line)
{
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    const QString verb = words.value(0);
    const QString name = words.value(1);
    if (verb == QLatin1String("wait") && words.size() <= 3 && !name.isEmpty()) {
        say(line);
        // Text that is no number becomes 0 and is raised to 1 second; 900 is cut to 600. Without
        // the word it is 15 seconds, passed on as 15000 ms.
        const int seconds = words.size() == 3 ? words[2].toInt() : 15;
        const bool shownInTime = co_await waitShown(name, qBound(1, seconds, 600) * 1000);
        co_return shownInTime;
    }
    if (verb == QLatin1String("type") && words.size() >= 3) {
        // The rest of the line is taken, not just the third word: "type note two words" types "two
        // words".
        const QString text = line.section(u' ', 2, -1, QString::SectionSkipEmpty);
        say(QStringLiteral("type %1 (%2 characters)").arg(name).arg(text.size()));
        co_return type(name, text);
    }
    if (verb == QLatin1String("tap") && words.size() <= 3 && !name.isEmpty()) {
        say(line);
        const bool tapped = co_await tap(name, words.value(2));
        co_return tapped;
    }
    if (verb == QLatin1String("key") && words.size() == 2) {
        say(line);
        const bool pressed = key(name);
        // The key's work (a tap, a sheet) settles before the next step.
        co_await QCoro::sleepFor(std::chrono::milliseconds(150));
        co_return pressed;
    }
    if (verb == QLatin1String("shot") && words.size() == 2) {
        say(line);
        // The picture is written as PNG whatever the file's ending. A path with a space in it
        // makes more than two words and does not get here.
        co_return m_window.grabWindow().save(name, "PNG");
    }
    if (verb == QLatin1String("pause") && words.size() == 2) {
        say(line);
        co_await QCoro::sleepFor(std::chrono::seconds(qBound(0, words[1].toInt(), 600)));
        co_return true;
    }
    if (verb == QLatin1String("quit") && words.size() == 1) {
        say(line);
        // The exit is only queued, so run() still goes on after this step and writes "done" when
        // it was the last.
        quitWith(0);
        co_return true;
    }
    DiagLog::info(QStringLiteral("KDS: drive: not a step"));
    co_return false;
}

bool DriveScript::key(const QString &written)
{
    const QKeySequence sequence = QKeySequence::fromString(written, QKeySequence::PortableText);
    // Exactly one combination is accepted: "Ctrl+F3" is one, "A, B" is two and is refused.
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
        return false;
    const QKeyCombination combination = sequence[0];
    // Unlike the events in type(), these carry no text, only the key code and modifiers. The
    // result tells that the key was understood, not that something handled it.
    QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
    QCoreApplication::sendEvent(&m_window, &press);
    QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
    QCoreApplication::sendEvent(&m_window, &release);
    return true;
}

// Walks the visual tree depth first and stops at the first shown match; failing that, it gives the
// first hidden one, or null. Callers must therefore test shown() themselves, and must not keep the
// plain pointer over a suspension.
QQuickItem *DriveScript::find(const QString &name) const
{
    // Visible ones first: a page on its way out may still hold an item of the same name.
    QQuickItem *hidden = nullptr;
    QQuickItem *visible = nullptr;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (visible)
            return;
        if (matches(item->objectName(), name)) {
            if (shown(item))
                visible = item;
            else if (!hidden)
                hidden = item;
        }
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(m_window.contentItem());
    return visible ? visible : hidden;
}

QCoro::Task<bool> DriveScript::waitShown(QString name, int ms)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Looked up afresh each round, since the item may be destroyed or replaced during the
        // sleep. The first look comes before the clock is checked.
        const QQuickItem *item = find(name);
        if (item && shown(item))
            co_return true;
        if (timer.elapsed() > ms)
            co_return false;
        co_await QCoro::sleepFor(20ms);
    }
}

bool DriveScript::type(const QString &name, const QString &text)
{
    QQuickItem *field = find(name);
    if (!field || !shown(field))
        return false;
    m_window.requestActivate();
    field->forceActiveFocus(Qt::OtherFocusReason);
    for (const QChar c : text) {
        // Printable ASCII has the key code of its upper-case letter.
        const int key = c.unicode() < 0x80 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        // Upper and lower case share a key code and no Shift is sent, so the event's text tells
        // them apart: "a" and "A" both go as 65.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&m_window, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&m_window, &release);
    }
    return true;
}

void DriveScript::click(QQuickItem *item)
{
    // Worked out once, before the press, so the item is not touched again even if its press
    // handler removes it. The window delivers by position: whatever lies on top at this point gets
    // the click.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QPointF global = m_window.mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // A made-up clock that only moves forward: the first click is pressed at 100 and released at
    // 150, the next at 250 and 300.
    press.setTimestamp(m_time += 100);
    QCoreApplication::sendEvent(&m_window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    release.setTimestamp(m_time += 50);
    QCoreApplication::sendEvent(&m_window, &release);
}

// Without a property one click is enough. With one, up to ten attempts are made; only those after
// the first wait for the item to appear.
QCoro::Task<bool> DriveScript::tap(QString name, QString property)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0) {
            // The item tapped or waited for may have gone with its sheet: one of the same name
            // may be on its way in.
            const bool back = co_await waitShown(name, 2000);
            if (!back)
                co_return false;
        }
        // Guarded, because the item may be deleted during the sleeps below; the pointer then turns
        // null.
        const QPointer<QQuickItem> item = find(name);
        if (!item || !shown(item))
            co_return false;
        // Scrolled into view and at rest inside the window (a sheet slides in).
        KelmarWindow::ensureVisible(item);
        // Lies outside the window, so it never equals an inside centre: rest takes two equal
        // readings, 30 ms apart. After 2 seconds without rest the click is made anyway.
        QPointF before(-1, -1);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 2000) {
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            const bool inside = QRectF(0, 0, m_window.width(), m_window.height()).contains(centre);
            if (inside && centre == before)
                break;
            before = centre;
            co_await QCoro::sleepFor(30ms);
            if (!item)
                break;
        }
        // Gone before it came to rest (a sheet sliding out): the next attempt finds the one shown now.
        if (!item)
            continue;
        click(item);
        if (property.isEmpty())
            co_return true;
        // Checked at once and then every 20 ms, 25 times at most, before the next attempt clicks
        // again. A property the item lacks reads as false, so such a tap fails in the end.
        for (int waited = 0; waited < 500 && item; waited += 20) {
            if (item->property(property.toUtf8().constData()).toBool())
                co_return true;
            co_await QCoro::sleepFor(20ms);
        }
    }
    co_return false;
}
