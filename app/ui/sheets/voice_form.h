#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class KdsScreen;
class KdsVoice;

// The voice sheet: whether this screen speaks, how loud, its quiet hours, a sample to listen to and
// how the device will speak. Keeps nothing of its own: every change goes to the announcer at once,
// which stores it, and the sheet redraws from the announcer's settings.
class VoiceForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen menu")

    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString branchLine READ branchLine NOTIFY changed)
    Q_PROPERTY(QString onHereText READ onHereText NOTIFY changed)
    Q_PROPERTY(bool on READ on NOTIFY changed)
    Q_PROPERTY(QString wayLine READ wayLine NOTIFY changed)
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY changed)
    Q_PROPERTY(double volume READ volume NOTIFY changed)
    Q_PROPERTY(QString volumeLabel READ volumeLabel NOTIFY changed)
    Q_PROPERTY(QString quietText READ quietText NOTIFY changed)
    Q_PROPERTY(QString quietNote READ quietNote NOTIFY changed)
    Q_PROPERTY(bool quiet READ quiet NOTIFY changed)
    Q_PROPERTY(QString fromText READ fromText NOTIFY changed)
    Q_PROPERTY(QString toText READ toText NOTIFY changed)
    Q_PROPERTY(int quietFrom READ quietFrom NOTIFY changed)
    Q_PROPERTY(int quietTo READ quietTo NOTIFY changed)
    Q_PROPERTY(QStringList hours READ hours CONSTANT)
    Q_PROPERTY(bool canListen READ canListen NOTIFY changed)
    Q_PROPERTY(QString listenText READ listenText NOTIFY changed)

public:
    explicit VoiceForm(KdsScreen &screen, QObject *parent = nullptr);

    QString title() const;
    // Whether the branch has the voice on, and with how many phrases.
    QString branchLine() const;
    QString onHereText() const;
    bool on() const;
    // How the device will speak in the current language.
    QString wayLine() const;
    QString volumeText() const;
    double volume() const;
    // The volume in whole percent: "70 %".
    QString volumeLabel() const;
    QString quietText() const;
    QString quietNote() const;
    // Quiet hours in effect: both hours set and different.
    bool quiet() const;
    QString fromText() const;
    QString toText() const;
    // The hours, 0-23; -1 when none.
    int quietFrom() const;
    int quietTo() const;
    // "00:00" to "23:00".
    QStringList hours() const;
    // The branch has at least one phrase.
    bool canListen() const;
    QString listenText() const;

    Q_INVOKABLE void setOn(bool on);
    // Limited to 0-1.
    Q_INVOKABLE void setVolume(double volume);
    // On: from 23 to 8; off: no quiet hours.
    Q_INVOKABLE void setQuiet(bool quiet);
    // Hours outside 0-23 are ignored.
    Q_INVOKABLE void setQuietFrom(int hour);
    Q_INVOKABLE void setQuietTo(int hour);
    // Speaks the sample announcement in the current language, whatever the switch and quiet hours.
    Q_INVOKABLE void listen();

signals:
    void changed();

private:
    KdsVoice &voice() const;
    QString language() const;

    KdsScreen &m_screen;
};
