#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QWindow;

// Where the program's window stands: its outer rectangle (the frame included) in the normal state,
// in logical pixels of the desktop, and whether it is maximised over it.
struct KdsWindowPlace
{
    QRect frame;
    bool maximized = false;

    // The first start's window: at 10, 10, 1280 × 720 (as the host places its own window).
    static KdsWindowPlace first() { return {QRect(10, 10, 1280, 720), false}; }

    // "x,y,width,height,maximized" as stored; none for anything else (a size of at least 1 × 1,
    // coordinates within ±100000, the flag 0 or 1).
    QString encode() const;
    static std::optional<KdsWindowPlace> decode(const QString &text);

    bool operator==(const KdsWindowPlace &) const = default;
};

// The place fitted to the work area of its monitor: the monitor is the one whose work area holds
// the centre of the frame (else the one it overlaps most, else the primary one, the first of
// `workAreas`); the frame is at most that work area, at least `minimum` where the area allows
// (`frameMargins` turn the client's minimum into the frame's), and moved inside the area.
KdsWindowPlace kdsFitWindow(const KdsWindowPlace &wanted, const QList<QRect> &workAreas, QSize minimum,
                            QMargins frameMargins = {});

// Places the program's window and keeps its place: shown where it stood when the program last
// ended (its place, size and maximised state, read from the settings store under placeKey), fitted
// to the work area of its monitor; on the first start at KdsWindowPlace::first(), fitted too. With
// the kiosk setting on ("kds.kiosk" is "1", "true", "on" or "yes") it is shown full screen on its
// monitor, and its place is left as it was. Every move, resize and change between normal and
// maximised is stored, half a second after it settles and when the placement ends.
class KdsWindowPlacement : public QObject
{
    Q_OBJECT

public:
    using ReadFn = std::function<std::optional<QString>(const QString &key)>;
    using WriteFn = std::function<void(const QString &key, const std::optional<QString> &value)>;

    static const QString placeKey;
    static const QString kioskKey;
    // The property of the window that gives a host layer the frame the program places it at
    // (a QRect in logical pixels), set before the native window is made.
    static constexpr const char *placementProperty = "kdsPlacement";

    KdsWindowPlacement(QWindow &window, ReadFn read, WriteFn write, QObject *parent = nullptr);
    ~KdsWindowPlacement() override;

    // Whether the kiosk setting is on.
    bool kiosk() const;
    // Shows the window at its place (full screen in kiosk mode).
    void show();
    // The place as it stands now (the last normal frame and the maximised state).
    KdsWindowPlace place() const { return m_place; }

private:
    static QList<QRect> workAreas();
    void follow();
    void store();

    QPointer<QWindow> m_window;
    ReadFn m_read;
    WriteFn m_write;
    KdsWindowPlace m_place = KdsWindowPlace::first();
    bool m_following = false;
    QTimer m_storeSoon;
};
