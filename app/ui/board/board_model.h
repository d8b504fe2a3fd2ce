#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/kitchen/board.h"
#include "app/ui/core/kds_screen.h"
#include "app/ui/core/screen_follower.h"

// The guests' status board: the preparing numbers in server order, the ready ones newest first
// with the newest singled out, the branch's name, letter and logo, and the size the numbers of a
// column are drawn at.
class BoardModel : public ScreenFollower
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList preparing READ preparing NOTIFY changed)
    // The ready numbers newest first, without the highlighted one.
    Q_PROPERTY(QVariantList readyRest READ readyRest NOTIFY changed)
    Q_PROPERTY(bool hasHighlight READ hasHighlight NOTIFY changed)
    Q_PROPERTY(QString highlight READ highlight NOTIFY changed)
    Q_PROPERTY(bool justReady READ justReady NOTIFY changed)
    Q_PROPERTY(QString branchName READ branchName NOTIFY changed)
    Q_PROPERTY(QString letter READ letter NOTIFY changed)
    // The logo of the network's theme (fetched and stored with it), empty while there is none.
    Q_PROPERTY(QByteArray logo READ logo NOTIFY changed)
    // The network has logo bytes: the logo stands for the letter (its name where they do not decode).
    Q_PROPERTY(bool hasLogo READ hasLogo NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)

public:
    explicit BoardModel(QObject *parent = nullptr);

    // The ready numbers newest first (the server lists the newest last).
    static QList<qint64> readyNewestFirst(const Board &board);
    // The first user-perceived character of the branch name, or "K" without a name.
    static QString letterOf(const QString &name);

    QVariantList preparing() const;
    QVariantList readyRest() const;
    bool hasHighlight() const { return !m_board.ready.isEmpty(); }
    QString highlight() const { return hasHighlight() ? QString::number(m_board.ready.last()) : QString(); }
    bool justReady() const { return hasHighlight() && m_board.justReady(); }
    QString branchName() const;
    QString letter() const { return letterOf(branchName()); }
    QByteArray logo() const;
    bool hasLogo() const { return !logo().isEmpty(); }
    bool online() const;

    // A screen at least the scaled 1200 wide shows the receipt note and the badge in the header.
    Q_INVOKABLE bool wide(double width, double scale) const { return width >= 1200 * scale; }
    // The base size of a column of that inner width.
    Q_INVOKABLE double base(double innerWidth) const;
    // The grid of the numbers in an area, bold in the family: {size, columns, cellWidth,
    // cellHeight, rowsShown}.
    Q_INVOKABLE QVariantMap grid(const QVariantList &numbers, double width, double height, double start,
                                 const QString &family) const;

signals:
    void changed();

protected:
    void follow() override;
    void started() override;

private:
    Board m_board;
    QMetaObject::Connection m_themeConnection;
};
