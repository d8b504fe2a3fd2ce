#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class Strings;

// The about sheet's support bundle: whether one can be made, the button's text, and the note under
// it (being made, where it was saved, or that it failed) in the current language. The program hands
// in what makes the bundle; until then the button is not shown.
class SupportBundleModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by KdsScreen")
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)

public:
    // Makes a bundle and calls `done` once: with true and the file's path, or false and why not.
    using Maker = std::function<void(std::function<void(bool ok, const QString &pathOrReason)> done)>;

    explicit SupportBundleModel(std::function<const Strings &()> strings, QObject *parent = nullptr);

    void setMaker(Maker maker);

    bool available() const { return static_cast<bool>(m_maker); }
    bool busy() const { return m_state == State::busy; }
    bool failed() const { return m_state == State::failed; }
    QString label() const;
    QString note() const;

    // The button: a bundle unless one is being made.
    Q_INVOKABLE void make();
    // The language changed: the texts are read again.
    void retranslate() { emit changed(); }

signals:
    void changed();

private:
    enum class State { idle, busy, saved, failed };

    std::function<const Strings &()> m_strings;
    Maker m_maker;
    State m_state = State::idle;
    QString m_path;
};
