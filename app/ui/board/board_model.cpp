/*
 * Serves the status board from a copy of the controller's board. `follow` replaces the copy and
 * emits `changed`, on which the properties are read again; the number lists come from the copy,
 * while the branch name, logo and online state are asked of the screen at each read.
 */
#include "app/ui/board/board_model.h"

#include "app/state/kds_controller.h"
#include "app/ui/board/board_layout.h"

#include <QTextBoundaryFinder>

BoardModel::BoardModel(QObject *parent)
    : ScreenFollower(ScreenFollower::Language::Ignored, parent)
{
}

void BoardModel::started()
{
    // The logo comes with the network's theme, which changes on its own.
    disconnect(m_themeConnection);
    // The old connection is dropped first, so a repeated start does not emit `changed` twice for
    // one theme change.
    m_themeConnection = connect(screen(), &KdsScreen::networkThemeChanged, this, &BoardModel::changed);
    follow();
}

void BoardModel::follow()
{
    // Without a screen the last board stays as it is and nothing is emitted.
    if (!screen())
        return;
    m_board = screen()->controller().board();
    emit changed();
}

QList<qint64> BoardModel::readyNewestFirst(const Board &board)
{
    QList<qint64> numbers(board.ready.crbegin(), board.ready.crend());
    return numbers;
}

QString BoardModel::letterOf(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("K");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    // A grapheme may span several QChars, such as a letter with a combining accent, and is kept
    // whole.
    const qsizetype end = finder.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1);
}

QVariantList BoardModel::preparing() const
{
    QVariantList list;
    for (qint64 n : m_board.preparing)
        list.append(n);
    return list;
}

QVariantList BoardModel::readyRest() const
{
    QVariantList list;
    const QList<qint64> newest = readyNewestFirst(m_board);
    // Index 0 is the number `highlight` shows. With ready 12, 15, 18 the highlight is 18 and this
    // list is 18's elders, 15 and 12.
    for (qsizetype i = 1; i < newest.size(); ++i)
        list.append(newest.at(i));
    return list;
}

QString BoardModel::branchName() const
{
    if (!screen() || !screen()->controller().device())
        return {};
    return screen()->controller().device()->restaurantName;
}

QByteArray BoardModel::logo() const
{
    return screen() ? screen()->networkLogo() : QByteArray();
}

bool BoardModel::online() const
{
    // Having no screen counts as online.
    return !screen() || screen()->controller().online();
}

double BoardModel::base(double innerWidth) const
{
    return boardlayout::columnBase(innerWidth);
}

QVariantMap BoardModel::grid(const QVariantList &numbers, double width, double height, double start,
                             const QString &family) const
{
    QList<qint64> values;
    values.reserve(numbers.size());
    for (const QVariant &n : numbers)
        values.append(n.toLongLong());
    QFont font(family);
    // Set before measuring, because the weight changes the digits' widths and so the size that
    // fits.
    font.setWeight(QFont::Bold);
    const QSizeF cell = boardlayout::measureCell(font, boardlayout::digitsOf(values));
    const boardlayout::NumberGrid g = boardlayout::fitMeasured(cell, values.size(), QSizeF(width, height), start);
    return {{QStringLiteral("size"), g.size},
            {QStringLiteral("columns"), g.columns},
            {QStringLiteral("cellWidth"), g.cellWidth},
            {QStringLiteral("cellHeight"), g.cellHeight},
            {QStringLiteral("rowsShown"), g.rowsShown}};
}
