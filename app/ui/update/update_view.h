#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqml.h>

#include <functional>

class KelmarStrings;
class KelmarUpdate;

// What the update bar and the two update covers show, read from the update checker: the bar that
// offers a downloaded update (or tells that updating failed), the launch screen while an update is
// installed at start-up and the required-update screen while the server no longer accepts this
// version. The views only bind to it and call its verbs.
class UpdateView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("read from KdsScreen.updateView")

public:
    // What covers the whole program.
    enum Cover { NoCover, LaunchCover, RequiredCover };
    Q_ENUM(Cover)

private:
    Q_PROPERTY(bool barShown READ barShown NOTIFY changed)
    Q_PROPERTY(QString barText READ barText NOTIFY changed)
    // The bar's button ("Обновить", "Повторить"); empty when it has none.
    Q_PROPERTY(QString barButton READ barButton NOTIFY changed)
    Q_PROPERTY(bool barLater READ barLater NOTIFY changed)
    // The thin running line under the bar's message while installing.
    Q_PROPERTY(bool barBusy READ barBusy NOTIFY changed)
    Q_PROPERTY(Cover cover READ cover NOTIFY changed)
    Q_PROPERTY(bool covered READ covered NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The cover's texts, one under another.
    Q_PROPERTY(QStringList lines READ lines NOTIFY changed)
    // Downloading or installing: the required-update screen shows a progress bar.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool installEnabled READ installEnabled NOTIFY changed)
    Q_PROPERTY(bool checkAgainEnabled READ checkAgainEnabled NOTIFY changed)
    // The download's progress from 0 to 1; indeterminate while not downloading.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool progressKnown READ progressKnown NOTIFY changed)
    Q_PROPERTY(QString laterText READ laterText NOTIFY changed)
    Q_PROPERTY(QString installText READ installText NOTIFY changed)
    Q_PROPERTY(QString checkAgainText READ checkAgainText NOTIFY changed)

public:
    // texts: the shared table of the current language.
    explicit UpdateView(std::function<const KelmarStrings &()> texts, QObject *parent = nullptr);

    void setUpdate(KelmarUpdate *update);
    // The language changed: the texts are read again.
    void refresh() { emit changed(); }

    bool barShown() const;
    QString barText() const;
    QString barButton() const;
    bool barLater() const;
    bool barBusy() const;
    Cover cover() const;
    bool covered() const { return cover() != NoCover; }
    QString title() const;
    QStringList lines() const;
    bool busy() const;
    bool installEnabled() const;
    bool checkAgainEnabled() const;
    double progress() const;
    bool progressKnown() const;
    QString laterText() const;
    QString installText() const;
    QString checkAgainText() const;

    // The bar's button: install when an update is ready, again after a failure.
    Q_INVOKABLE void barAction();
    Q_INVOKABLE void later();
    Q_INVOKABLE void install();
    Q_INVOKABLE void checkAgain();

signals:
    void changed();
    void progressChanged();

private:
    const KelmarStrings &texts() const { return m_texts(); }
    int state() const;

    std::function<const KelmarStrings &()> m_texts;
    QPointer<KelmarUpdate> m_update;
};
